// The vessels of the rig: the sign convention, the oscillation, the response to a held level,
// the host's substeps and their integration, and the real vessels' terms at a condition.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "yaw_model.h"

namespace {

using fly::ActuatorLevels;
using fly::YawModel;
using fly::YawState;

constexpr double kDegree = M_PI / 180.0;

// Host steps of this length for the given time, the levels held.
YawState FlyFor(const YawModel& model, YawState state, const ActuatorLevels& levels,
                double duration, double step = 0.001) {
  const long steps = std::lround(duration / step);
  for (long i = 0; i < steps; ++i) {
    state = fly::TakeHostStep(model, state, levels, step);
  }
  return state;
}

struct PushCase {
  const char* name;
  ActuatorLevels levels;
  int slipSign;  // of the slip after half a second from rest
};

class PushTest : public testing::TestWithParam<PushCase> {};

// As the control law expects of the host: group 5 and a negative rudder drive the slip down,
// group 6 and a positive rudder drive it up, and the two groups cancel.
TEST_P(PushTest, DrivesTheSlipTheWayTheDamperExpects) {
  const YawState after = FlyFor(YawModel{}, YawState{}, GetParam().levels, 0.5);
  if (GetParam().slipSign == 0) {
    EXPECT_EQ(after.slip, 0.0);
  } else {
    EXPECT_GT(after.slip * GetParam().slipSign, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PushTest,
                         testing::Values(PushCase{"group5", {1.0, 0.0, 0.0}, -1},
                                         PushCase{"group6", {0.0, 1.0, 0.0}, 1},
                                         PushCase{"rudder_negative", {0.0, 0.0, -1.0}, -1},
                                         PushCase{"rudder_positive", {0.0, 0.0, 1.0}, 1},
                                         PushCase{"both_groups", {1.0, 1.0, 0.0}, 0}),
                         [](const testing::TestParamInfo<PushCase>& info) {
                           return info.param.name;
                         });

struct OscillationCase {
  double frequency;
  double damping;
};

class OscillationTest : public testing::TestWithParam<OscillationCase> {};

// Left alone, in host steps short against the period (whose yaw rate the host carries to first
// order), the slip rings at the damped natural frequency and decays
// at the damping rate: one damped period later it is back on the same side, smaller by
// exp(-2π ζ / sqrt(1 - ζ²)).
TEST_P(OscillationTest, RingsAndDecaysAsALinearOscillator) {
  YawModel model;
  model.naturalFrequency = GetParam().frequency;
  model.dampingRatio = GetParam().damping;
  const double zeta = model.dampingRatio;
  const double period = 2 * M_PI / (model.naturalFrequency * std::sqrt(1 - zeta * zeta));
  const YawState start{0.1, 0.0};
  const double step = period / 20000;

  const YawState half = FlyFor(model, start, {}, period / 2, step);
  const YawState whole = FlyFor(model, start, {}, period, step);

  const double decay = std::exp(-2 * M_PI * zeta / std::sqrt(1 - zeta * zeta));
  EXPECT_LT(half.slip, 0.0);
  EXPECT_NEAR(half.slip, -0.1 * std::sqrt(decay), 1e-4);
  EXPECT_NEAR(whole.slip, 0.1 * decay, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Defaults, OscillationTest, testing::Values(OscillationCase{1.5, 0.05}));
INSTANTIATE_TEST_SUITE_P(Others, OscillationTest,
                         testing::Values(OscillationCase{3.0, 0.2}, OscillationCase{0.5, 0.0}));

// A held level trims the slip to the gain over the square of the natural frequency.
TEST(YawModelTest, AHeldLevelTrimsTheSlip) {
  YawModel model;
  model.dampingRatio = 0.7;
  model.thrusterGain = 0.2;
  model.rudderGain = 0.3;
  const double stiffness = model.naturalFrequency * model.naturalFrequency;
  EXPECT_NEAR(FlyFor(model, {}, {0.5, 0.0, 0.0}, 60.0).slip, -0.1 / stiffness, 1e-9);
  EXPECT_NEAR(FlyFor(model, {}, {0.0, 0.0, 0.5}, 60.0).slip, 0.15 / stiffness, 1e-9);
  EXPECT_NEAR(FlyFor(model, {}, {0.0, 1.0, -1.0}, 60.0).slip, -0.1 / stiffness, 1e-9);
}

// A motion that dies away ends at rest, exactly, rather than sinking through the subnormal
// numbers, whose arithmetic is many times slower: left alone, a critically damped slip passes
// 1e-308 rad after some 470 s.
TEST(YawModelTest, ADyingMotionComesToRestWithoutSubnormals) {
  YawModel model;
  model.dampingRatio = 1.0;
  YawState state{0.1, 0.0};
  for (int i = 0; i < 100000; ++i) {
    state = fly::TakeHostStep(model, state, {}, 0.01);
    ASSERT_NE(std::fpclassify(state.slip), FP_SUBNORMAL) << i;
  }
  EXPECT_EQ(state.slip, 0.0);
  EXPECT_EQ(state.slipRate, 0.0);
}

struct SubstepCase {
  const char* name;
  double step;      // s
  double turnRate;  // °/s
  fly::Substeps substeps;
};

class HostSubstepsTest : public testing::TestWithParam<SubstepCase> {};

// As the host cuts a step: the level from the step's length (0 below 0.5 s, 1 below 10 s, 2
// below 100 s, else 3), one up while the angle step is at least the level's limit (1°, 4°,
// 10°); a substep every 0.1 s and 0.2° at level 0, 2 s and 2° at 1, 20 s and 5° at 2, 200 s
// and 20° at 3; at most 10.
TEST_P(HostSubstepsTest, CutsTheStepAsTheHostDoes) {
  const SubstepCase& c = GetParam();
  const fly::Substeps substeps = fly::HostSubsteps(c.step, c.turnRate * kDegree);
  EXPECT_EQ(substeps.level, c.substeps.level);
  EXPECT_EQ(substeps.count, c.substeps.count);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HostSubstepsTest,
    testing::Values(SubstepCase{"at_1x", 0.02, 3.0, {0, 1}},
                    SubstepCase{"tenth_slow", 0.1, 1.9, {0, 1}},
                    SubstepCase{"tenth_after_the_kick", 0.1, 2.9, {0, 2}},
                    SubstepCase{"quarter", 0.25, 0.0, {0, 3}},
                    SubstepCase{"quarter_turning", 0.25, 3.0, {0, 4}},
                    SubstepCase{"fourtenths", 0.4, 2.4, {0, 5}},
                    SubstepCase{"fourtenths_level_one", 0.4, 2.5, {1, 1}},
                    SubstepCase{"half", 0.5, 0.0, {1, 1}},
                    SubstepCase{"second_turning", 1.0, 3.0, {1, 2}},
                    SubstepCase{"most_substeps", 9.9, 0.0, {1, 5}},
                    SubstepCase{"kick_of_four_degrees", 1.34, 3.0, {2, 1}},
                    SubstepCase{"level_two_turning", 2.0, 3.0, {2, 2}},
                    SubstepCase{"just_short_of_level_two", 1.0, 3.99, {1, 2}},
                    SubstepCase{"level_two_at_most", 0.4, 20.0, {2, 2}},
                    SubstepCase{"ten_seconds", 10.0, 0.0, {2, 1}},
                    SubstepCase{"ten_seconds_turning", 10.0, 3.0, {3, 2}},
                    SubstepCase{"level_three_from_the_angle", 3.0, 4.0, {3, 1}},
                    SubstepCase{"level_three_most", 5.0, 100.0, {3, 10}},
                    SubstepCase{"level_two_most", 60.0, 0.1, {2, 3}},
                    SubstepCase{"hundred_seconds", 100.0, 0.0, {3, 1}}),
    [](const testing::TestParamInfo<SubstepCase>& info) { return info.param.name; });

// The torques of the step's start are held through its substeps. At level 0 each substep turns
// the slip by h (ω + a′h/2), a′ the acceleration of the substep before, and ω grows by a h;
// at level 1 the slip turns by h ω + h² (a′ + 2a) / 6 and ω grows by h (a′ + 5a) / 6; at level
// 2 by h ω + h² (3a′ + 17a) / 40 and h (3a′ + 37a) / 40; at level 3 by h ω + h² a / 2 and h a.
TEST(HostStepTest, IntegratesEachSubstepAsTheHostDoes) {
  const YawModel model;
  const ActuatorLevels levels{0.0, 0.3, -0.2};
  struct Case {
    double step;
    double rate;  // rad/s
    int level;
    int count;
  };
  for (const Case& c : {Case{0.02, 0.005, 0, 1}, Case{0.25, 0.005, 0, 3}, Case{0.6, 0.005, 1, 1},
                        Case{4.0, 0.005, 1, 2}, Case{1.5, 0.06, 2, 2}, Case{0.7, 0.1, 2, 1},
                        Case{3.0, 0.06, 3, 1}, Case{2.0, 0.5, 3, 3}}) {
    SCOPED_TRACE(c.step);
    const YawState start{0.01, c.rate, -0.03};
    const double a = fly::SlipAcceleration(model, start, levels, c.step);
    double slip = start.slip;
    double rate = start.slipRate;
    double before = start.previousAcceleration;
    const double h = c.step / c.count;
    for (int i = 0; i < c.count; ++i) {
      const double weights[4][4] = {{0.5, 0.0, 0.0, 1.0},  // level 0: a′h²/2, a h
                                    {1.0 / 6, 2.0 / 6, 1.0 / 6, 5.0 / 6},        // level 1
                                    {3.0 / 40, 17.0 / 40, 3.0 / 40, 37.0 / 40},  // level 2
                                    {0.0, 0.5, 0.0, 1.0}};                       // level 3
      const double* w = weights[c.level];
      slip += h * rate + h * h * (w[0] * before + w[1] * a);
      rate += h * (w[2] * before + w[3] * a);
      before = a;
    }
    const fly::Substeps substeps = fly::HostSubsteps(c.step, start.slipRate);
    ASSERT_EQ(substeps.level, c.level);
    ASSERT_EQ(substeps.count, c.count);
    const YawState next = fly::TakeHostStep(model, start, levels, c.step);
    EXPECT_DOUBLE_EQ(next.slip, slip);
    EXPECT_DOUBLE_EQ(next.slipRate, rate);
    EXPECT_EQ(next.previousAcceleration, a);
  }
}

// The flight path turns of itself and with the side force of the step's start, held through
// the step: the slip moves by that on top of the vessel's own rotation.
TEST(HostStepTest, ThePathsTurnMovesTheSlip) {
  YawModel model;
  model.pathTurnRate = 0.01;
  model.sideForce = 0.5;
  const YawState start{0.1, 0.0, 0.0};
  const YawState next = fly::TakeHostStep(model, start, {}, 0.25);
  YawModel still = model;
  still.pathTurnRate = 0.0;
  still.sideForce = 0.0;
  const YawState turned = fly::TakeHostStep(still, start, {}, 0.25);
  EXPECT_NEAR(next.slip - turned.slip, 0.25 * (0.01 - 0.5 * 0.1), 1e-15);
  EXPECT_EQ(next.slipRate, turned.slipRate);
}

// The host never lets the damping of the rotation reverse it within a step: at most 1/Δt.
TEST(HostStepTest, TheDampingIsAtMostOneOverTheStep) {
  YawModel model;
  model.naturalFrequency = 1.0;
  model.dampingRatio = 5.0;  // 10/s of damping
  const YawState turning{0.0, 0.1, 0.0};
  EXPECT_DOUBLE_EQ(fly::SlipAcceleration(model, turning, {}, 0.05), -1.0);
  EXPECT_DOUBLE_EQ(fly::SlipAcceleration(model, turning, {}, 0.5), -0.2);
}

// The weathervane and the rudder follow the dynamic pressure; the damping grows with it by
// (1 + 30 m/s / V)², so that at low speed it is stronger than the pressure alone gives; the
// thrusters do not change, and at 0 they and the inertia are all that acts.
TEST(AirframeTest, ItsTermsFollowTheCondition) {
  const fly::Airframe& glider = fly::DeltaGlider();
  const fly::YawModel cruise = fly::AtCondition(glider, {30000.0, 570.0});
  const fly::YawModel doubled = fly::AtCondition(glider, {60000.0, 570.0});
  const fly::YawModel slow = fly::AtCondition(glider, {30000.0, 130.0});
  const fly::YawModel space = fly::AtCondition(glider, {0.0, 570.0});
  const auto stiffness = [](const fly::YawModel& m) {
    return m.naturalFrequency * m.naturalFrequency;
  };
  const auto damping = [](const fly::YawModel& m) {
    return 2.0 * m.dampingRatio * m.naturalFrequency;
  };
  EXPECT_DOUBLE_EQ(stiffness(doubled), 2.0 * stiffness(cruise));
  EXPECT_DOUBLE_EQ(doubled.rudderGain, 2.0 * cruise.rudderGain);
  EXPECT_DOUBLE_EQ(damping(doubled), 2.0 * damping(cruise));
  EXPECT_DOUBLE_EQ(damping(slow) / damping(cruise), std::pow(160.0 / 130.0 / (600.0 / 570.0), 2));
  EXPECT_DOUBLE_EQ(stiffness(slow), stiffness(cruise));
  EXPECT_EQ(doubled.thrusterGain, cruise.thrusterGain);
  // The side force turns the path at q/V.
  EXPECT_DOUBLE_EQ(doubled.sideForce, 2.0 * cruise.sideForce);
  EXPECT_DOUBLE_EQ(slow.sideForce, cruise.sideForce * 570.0 / 130.0);
  EXPECT_GT(cruise.sideForce, 0.0);
  EXPECT_EQ(space.rudderGain, 0.0);
  EXPECT_EQ(stiffness(space), 0.0);
  EXPECT_EQ(damping(space), 0.0);
  EXPECT_GT(space.thrusterGain, 0.0);
  // Atlantis's RCS is off in its glide.
  EXPECT_EQ(fly::AtCondition(fly::Atlantis(), fly::Atlantis().condition).thrusterGain, 0.0);
}

// Each step of a schedule takes the condition of the recording's row at its time.
TEST(ConditionScheduleTest, GivesEachStepItsRowsCondition) {
  const fly::ConditionSchedule rows(
      {{0.0, {100.0, 10.0}}, {0.1, {200.0, 20.0}}, {0.2, {300.0, 30.0}}});
  EXPECT_EQ(rows.At(0.0, 0.1).dynamicPressure, 100.0);
  EXPECT_EQ(rows.At(0.1, 0.1).dynamicPressure, 200.0);
  EXPECT_EQ(rows.At(0.2 - 1e-12, 0.1).airspeed, 30.0);
  EXPECT_EQ(rows.At(5.0, 0.1).dynamicPressure, 300.0);
  EXPECT_EQ(rows.At(-1.0, 0.1).dynamicPressure, 100.0);
  // The cruise of the recordings at the kick and at its end.
  EXPECT_NEAR(fly::RecordedCruise().At(4.0, 0.02).dynamicPressure, 34657.0, 1.0);
  EXPECT_NEAR(fly::RecordedCruise().At(44.0, 0.02).dynamicPressure, 39027.0, 1.0);
}

}  // namespace
