// The control law on its own: a proportional-derivative law on the slip angle, clamped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "damper/control_law.h"
#include "hostsim/module_load.h"
#include "plugin/module_state.h"

namespace {

// Checks the yaw command by itself, with the slip and time of the step before written straight
// into moduleState instead of coming from a flight. Each LawCase row holds that history, the new
// reading and the command expected. One parameterized body loads the module, sets the history,
// calls the law and compares, while a separate test pins the exact bounds. Both work on the shared
// moduleState, so each loads the module before it writes its own history.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct LawCase {
  const char* what;
  // The history comes first, then the present reading: slips in radians, times in seconds.
  double previousSlip;
  double previousSimTime;
  double slip;
  double simt;
  double command;
};

// Equal, counting NaN as equal to NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Test names may hold only letters, digits and underscores, and must differ within a suite. The
// minus sign becomes an underscore too, which keeps "of 0.05" (of_0_05) apart from "of -0.05"
// (of__0_05).
std::string CaseName(const testing::TestParamInfo<LawCase>& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    // The cast matters because isalnum is undefined for a negative char.
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      c = '_';
    }
  }
  return name;
}

class ControlLawTest : public testing::TestWithParam<LawCase> {};

TEST_P(ControlLawTest, GivesTheCommand) {
  const LawCase& c = GetParam();
  hostsim::LoadModuleAfresh();
  // Set after the load, so that loading cannot replace the case's history.
  moduleState.previousSlip = c.previousSlip;
  moduleState.previousSimTime = c.previousSimTime;

  const double command = ComputeYawCommand(c.slip, c.simt);

  EXPECT_NEAR(command, c.command, 1e-12) << c.what;
  // No tolerance here: 1.0 + 1e-13 would pass the comparison above but fails this range check.
  EXPECT_TRUE(std::isfinite(command) && command >= -1.0 && command <= 1.0) << c.what;
  // The law reads the history and leaves it alone.
  EXPECT_TRUE(Same(moduleState.previousSlip, c.previousSlip));
  EXPECT_TRUE(Same(moduleState.previousSimTime, c.previousSimTime));
}

// The clamp's bounds are strict: a command of exactly 1.0 or -1.0 is the law's own value.
TEST(ControlLaw, PassesTheBoundsUnchanged) {
  hostsim::LoadModuleAfresh();
  moduleState.previousSlip = 0.125;
  moduleState.previousSimTime = 1.0;
  // 0.125 is a power of two, so -8 * 0.125 is exactly -1.0 and can be compared without a
  // tolerance.
  EXPECT_EQ(ComputeYawCommand(0.125, 1.5), -1.0);
  moduleState.previousSlip = -0.125;
  // The previous time is still 1.0, as the law does not write the history.
  EXPECT_EQ(ComputeYawCommand(-0.125, 1.5), 1.0);
}

// The figures follow -8 * slip - 25 * rate. From 0.0 to 0.01 rad in 0.1 s the rate is 0.1 rad/s,
// giving -0.08 - 2.5 = -2.58, clamped to -1.0.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, ControlLawTest,
    testing::Values(
        LawCase{"steady slip of 0.05 rad", 0.05, 1.0, 0.05, 1.1, -0.4},
        LawCase{"steady slip of -0.05 rad", -0.05, 1.0, -0.05, 1.1, 0.4},
        LawCase{"steady slip of 0.125 rad is exactly the bound", 0.125, 1.0, 0.125, 1.1, -1.0},
        LawCase{"steady slip of -0.13 rad: 1.04 is clamped", -0.13, 1.0, -0.13, 1.1, 1.0},
        LawCase{"slip grows from 0.0 to 0.01 rad in 0.1 s: -2.58 clamped", 0.0, 1.0, 0.01, 1.1,
                -1.0},
        LawCase{"slip falls from 0.02 to 0.01 rad in 0.1 s: 2.42 clamped", 0.02, 1.0, 0.01, 1.1,
                1.0},
        LawCase{"rate multiplied after the division", 0.0, 1.0, 0.001, 1.1, -0.008 - 0.25},
        LawCase{"a negative interval is clamped like any other", 0.01, 2.0, 0.0, 1.9, -1.0},
        LawCase{"a negative interval within the bounds", 0.0, 2.0, 0.0002, 1.9, -0.0016 + 0.05}),
    CaseName);

// Steps that give the law no finite rate or no finite slip: the command stays a number from
// -1.0 to 1.0.
INSTANTIATE_TEST_SUITE_P(
    NoFiniteRate, ControlLawTest,
    testing::Values(
        LawCase{"zero interval, changed slip: proportional part alone", 0.0, 1.0, 0.05, 1.0, -0.4},
        LawCase{"zero interval, unchanged slip: proportional part alone", 0.05, 1.0, 0.05, 1.0,
                -0.4},
        LawCase{"first step at time 0.0", 0.05, 0.0, 0.05, 0.0, -0.4},
        LawCase{"zero interval, proportional part clamped", 0.0, 1.0, 0.2, 1.0, -1.0},
        LawCase{"simulation time NaN", 0.0, 1.0, 0.05, kNaN, -0.4},
        LawCase{"previous simulation time NaN", 0.0, kNaN, 0.05, 1.0, -0.4},
        LawCase{"simulation time infinite", 0.0, 1.0, 0.05, kInf, -0.4},
        LawCase{"previous slip NaN, after a NaN reading", kNaN, 1.0, 0.05, 1.1, -0.4},
        LawCase{"previous slip infinite", kInf, 1.0, 0.05, 1.1, -0.4},
        LawCase{"a rate too large to be finite", 0.0, 1.0, 1e307, 1.0 + 1e-9, -1.0},
        LawCase{"a rate term that overflows is clamped", 0.0, 1.0, 1e307, 2.0, -1.0},
        LawCase{"both terms overflow to the same infinity", 1.7e308, 1.0, 1e308, 2.0, 0.0}),
    CaseName);

// An infinite slip gives 0.0, not the bound on its side, so a bad reading commands nothing.
INSTANTIATE_TEST_SUITE_P(NoFiniteSlip, ControlLawTest,
                         testing::Values(LawCase{"slip NaN", 0.0, 1.0, kNaN, 1.1, 0.0},
                                         LawCase{"slip infinite", 0.0, 1.0, kInf, 1.1, 0.0},
                                         LawCase{"slip minus infinite", 0.0, 1.0, -kInf, 1.1, 0.0},
                                         LawCase{"slip NaN at a zero interval", 0.0, 1.0, kNaN, 1.0,
                                                 0.0}),
                         CaseName);

}  // namespace
