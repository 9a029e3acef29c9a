#include "numbers.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace fly {
namespace {

// The whole text as strtod reads it, NaN and the infinities included; none when any of it is
// left over or it starts with a space, which strtod would skip.
std::optional<double> ReadWhole(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0') {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<double> ReadNumber(const std::string& text) {
  const std::optional<double> value = ReadWhole(text);
  if (!value || !std::isfinite(*value)) {
    return std::nullopt;
  }
  return value;
}

std::string NumberProblem(const std::string& text, Bounds bounds) {
  const std::optional<double> value = ReadWhole(text);
  const std::string range =
      fmt::format("give a number from {} to {}", Plain(bounds.lowest), Plain(bounds.highest));
  if (!value || std::isnan(*value)) {
    return fmt::format("'{}' is not a number: {}", text, range);
  }
  // Infinite, or too large for a double, is out of any range.
  if (!(*value >= bounds.lowest && *value <= bounds.highest)) {
    return fmt::format("{} is out of range: {}", text, range);
  }
  return "";
}

std::string Plain(double value) { return fmt::format("{:.6g}", value); }

}  // namespace fly
