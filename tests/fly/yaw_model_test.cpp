// The model vessel: its sign convention, its own oscillation and its response to a held level.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "yaw_model.h"

namespace {

using fly::ActuatorLevels;
using fly::YawModel;
using fly::YawState;

class Times : public fly::SlipObserver {
 public:
  void Observe(double time, double) override { times.push_back(time); }
  std::vector<double> times;
};

YawState FlyFor(const YawModel& model, YawState state, const ActuatorLevels& levels,
                double duration) {
  Times ignored;
  return fly::Advance(model, state, levels, 0.0, duration, ignored);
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

// Left alone, the slip rings at the damped natural frequency and decays at the damping rate:
// one damped period later it is back on the same side, smaller by exp(-2π ζ / sqrt(1 - ζ²)).
TEST_P(OscillationTest, RingsAndDecaysAsALinearOscillator) {
  YawModel model;
  model.naturalFrequency = GetParam().frequency;
  model.dampingRatio = GetParam().damping;
  const double zeta = model.dampingRatio;
  const double period = 2 * M_PI / (model.naturalFrequency * std::sqrt(1 - zeta * zeta));
  const YawState start{0.1, 0.0};

  const YawState half = FlyFor(model, start, {}, period / 2);
  const YawState whole = FlyFor(model, start, {}, period);

  const double decay = std::exp(-2 * M_PI * zeta / std::sqrt(1 - zeta * zeta));
  EXPECT_LT(half.slip, 0.0);
  EXPECT_NEAR(half.slip, -0.1 * std::sqrt(decay), 1e-8);
  EXPECT_NEAR(whole.slip, 0.1 * decay, 1e-8);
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

// Records whether any slip it is handed is a subnormal number.
class Subnormals : public fly::SlipObserver {
 public:
  void Observe(double time, double slip) override {
    if (std::fpclassify(slip) == FP_SUBNORMAL && !firstAt) {
      firstAt = time;
      value = slip;
    }
  }
  std::optional<double> firstAt;
  double value = 0.0;
};

// A motion that dies away ends at rest, exactly, rather than sinking through the subnormal
// numbers, whose arithmetic is many times slower: left alone, a critically damped slip passes
// 1e-308 rad after some 470 s.
TEST(YawModelTest, ADyingMotionComesToRestWithoutSubnormals) {
  YawModel model;
  model.dampingRatio = 1.0;
  Subnormals subnormals;
  const YawState end = fly::Advance(model, YawState{0.1, 0.0}, {}, 0.0, 1000.0, subnormals);
  EXPECT_FALSE(subnormals.firstAt)
      << "slip " << subnormals.value << " rad at " << *subnormals.firstAt << " s";
  EXPECT_EQ(end.slip, 0.0);
  EXPECT_EQ(end.slipRate, 0.0);
}

// The observer sees the slip at least every millisecond, in order, up to the end of the span.
TEST(YawModelTest, ObserverFollowsTheWholeSpan) {
  Times times;
  fly::Advance(YawModel{}, YawState{0.1, 0.0}, {}, 2.0, 0.25, times);
  ASSERT_FALSE(times.times.empty());
  EXPECT_NEAR(times.times.back(), 2.25, 1e-12);
  double previous = 2.0;
  for (double time : times.times) {
    EXPECT_GT(time, previous);
    EXPECT_LE(time - previous, 0.001 + 1e-12);
    previous = time;
  }
}

}  // namespace

namespace {

// The DeltaGlider is carried through a step as the simulator's core carries it: the slip's
// acceleration of the step's start held over the step, the slip moved by the slip rate
// extrapolated from this step's start and the one before, seen once, at the step's end.
TEST(YawModelTest, AHostStepHoldsTheAccelerationAndExtrapolatesTheSlip) {
  const YawModel glider = fly::DeltaGlider(fly::kRecordedDynamicPressure);
  ASSERT_EQ(glider.propagation, fly::Propagation::HostStep);
  const YawState start{0.01, 0.02, 0.005};
  const ActuatorLevels levels{0.0, 0.3, -0.2};
  Times times;
  const YawState next = fly::Advance(glider, start, levels, 4.0, 0.1, times);
  EXPECT_DOUBLE_EQ(next.slipRate, 0.02 + 0.1 * fly::SlipAcceleration(glider, start, levels));
  EXPECT_DOUBLE_EQ(next.slip, 0.01 + 0.1 * (1.5 * 0.02 - 0.5 * 0.005));
  EXPECT_EQ(next.previousSlipRate, 0.02);
  EXPECT_EQ(times.times, (std::vector<double>{4.1}));
}

}  // namespace
