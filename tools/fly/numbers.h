// The rig's option values: a number in words and figures that a user reads at a glance, and
// the check that a value given on the command line is a finite number in its range.
#pragma once

#include <optional>
#include <string>

namespace fly {

// An inclusive range of values.
struct Bounds {
  double lowest;
  double highest;
};

// The value of text that is a finite decimal number and nothing else (-0.5, +2, .25, 1e-3); none
// for anything else: hexadecimal, inf, nan, a space, a unit, or a number too large for a double.
std::optional<double> ReadNumber(const std::string& text);

// Empty when text is a decimal number inside the bounds; otherwise what is wrong, for instance
// "'60s' is not a number", "'0x10' is not a number" or "-1 is out of range: give a number from 0
// to 100".
std::string NumberProblem(const std::string& text, Bounds bounds);

// A bound or a default as a user writes it: 0.0001, 3600, 1e-09.
std::string Plain(double value);

}  // namespace fly
