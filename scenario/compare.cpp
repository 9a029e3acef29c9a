/*
 * Sorts trace lines into kinds of call and compares them so that numbers differing by rounding
 * still match. SameCall walks two lines in step, taking one piece at a time from each through
 * NextPiece, which reads a number as a double and keeps the rest as text. SameCalls applies it
 * pairwise to lists of equal length, while KindOf judges by the start of a line.
 */
#include "scenario/compare.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace scenario {
namespace {

using hostsim::CallKind;

// Whether a number begins here: a digit, or a sign or point before one.
bool StartsNumber(const char* at) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (digit(at[0])) {
    return true;
  }
  if (at[0] == '.') {
    return digit(at[1]);
  }
  if (at[0] == '-' || at[0] == '+') {
    return digit(at[1]) || (at[1] == '.' && digit(at[2]));
  }
  return false;
}

// The next piece of a trace line: a number, or a run of text up to the next number.
bool NextPiece(const char*& at, std::string& text, double& number) {
  if (*at == '\0') {
    return false;
  }
  if (StartsNumber(at)) {
    char* end = nullptr;
    number = std::strtod(at, &end);
    // An empty text marks the piece as a number. A run of text holds at least one character, so
    // the two never compare equal.
    text.clear();
    at = end;
    return true;
  }
  const char* begin = at;
  while (*at != '\0' && !StartsNumber(at)) {
    ++at;
  }
  text.assign(begin, at);
  return true;
}

}  // namespace

// The order of the tests matters: the host's own look-ups must be caught before the general module
// test, and what no test claims is Sound.
CallKind KindOf(const std::string& call) {
  const std::string function = call.substr(0, call.find('('));
  // Without a point, find gives npos, and npos + 1 is 0, so the method is the whole function name.
  const std::string method = function.substr(function.find('.') + 1);
  if (function.rfind("oapiGet", 0) == 0) {
    return CallKind::Focus;
  }
  if (method == "GetSlipAngle") {
    return CallKind::Slip;
  }
  if (method == "SetThrusterGroupLevel" || method == "SetControlSurfaceLevel") {
    return CallKind::Level;
  }
  if (function == "GetKeyState") {
    return CallKind::Key;
  }
  // The look-ups in the host's own module belong to its annotations.
  if (call.rfind("GetModuleHandleA(NULL)", 0) == 0 ||
      call.rfind("GetProcAddress(Orbiter.exe,", 0) == 0 ||
      function.find("Annotation") != std::string::npos) {
    return CallKind::Annotation;
  }
  if (function == "GetModuleHandleA" || function == "GetProcAddress") {
    return CallKind::Module;
  }
  return CallKind::Sound;
}

bool SameCall(const std::string& expected, const std::string& actual) {
  const char* left = expected.c_str();
  const char* right = actual.c_str();
  std::string leftText;
  std::string rightText;
  double leftNumber = 0.0;
  double rightNumber = 0.0;
  while (true) {
    const bool moreLeft = NextPiece(left, leftText, leftNumber);
    const bool moreRight = NextPiece(right, rightText, rightNumber);
    if (!moreLeft || !moreRight) {
      return moreLeft == moreRight;
    }
    if (leftText != rightText) {
      return false;
    }
    if (leftText.empty()) {
      const double scale = std::max({1.0, std::fabs(leftNumber), std::fabs(rightNumber)});
      // Relative above 1, absolute below: 1000000 allows a difference of about 1e-6, 0 allows
      // 1e-12. The negated test makes a NaN difference, as between two infinities, unequal.
      if (!(std::fabs(leftNumber - rightNumber) <= 1e-12 * scale)) {
        return false;
      }
    }
  }
}

bool SameCalls(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  return expected.size() == actual.size() &&
         std::equal(expected.begin(), expected.end(), actual.begin(), SameCall);
}

}  // namespace scenario
