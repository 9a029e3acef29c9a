#include "numbers.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace fly {
namespace {

// A number as a user writes one: an optional sign, decimal digits with at most one point, and
// an optional exponent. strtod reads more, none of which a user means for a figure of a flight:
// hexadecimal (0x10 is 16, 0x0.1p0 is 0.0625), the words inf, infinity and nan, and leading
// spaces.
bool IsDecimal(const std::string& text) {
  std::size_t at = 0;
  const auto sign = [&] { at += at < text.size() && (text[at] == '+' || text[at] == '-'); };
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
    }
    return at - from;
  };
  sign();
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    sign();
    if (digits() == 0) {
      return false;
    }
  }
  return at == text.size();
}

// The text's value when it is a decimal number, however large or small: 1e400 reads as infinite.
std::optional<double> ReadDecimal(const std::string& text) {
  if (!IsDecimal(text)) {
    return std::nullopt;
  }
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<double> ReadNumber(const std::string& text) {
  const std::optional<double> value = ReadDecimal(text);
  if (!value || !std::isfinite(*value)) {
    return std::nullopt;
  }
  return value;
}

std::string NumberProblem(const std::string& text, Bounds bounds) {
  const std::optional<double> value = ReadDecimal(text);
  const std::string range =
      fmt::format("give a number from {} to {}", Plain(bounds.lowest), Plain(bounds.highest));
  if (!value) {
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
