// Flights of the model vessel with the real module: the pilot's mode selection, what each mode
// does to the slip and the actuators, and where the damper stops settling.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "flight.h"
#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "plugin/module_state.h"
#include "recorded_flights.h"
#include "slip_plot.h"

namespace {

using fly::FlightResult;
using fly::FlightSettings;

// The flights on the rig's defaults.
class DefaultFlightsTest : public testing::Test {
 protected:
  static const FlightResult& Flight(DamperMode mode) {
    return flytest::DefaultFlights().Result(mode);
  }
  static const std::vector<fly::Sample>& Samples(DamperMode mode) {
    return flytest::DefaultFlights().samples.Of(mode);
  }
};

TEST_F(DefaultFlightsTest, EveryDampedModeSettlesFasterThanOff) {
  const FlightResult& off = Flight(Off);
  ASSERT_TRUE(off.settleTime.has_value());
  for (DamperMode mode : {Rcs, RudderOnly, RudderAndRcs}) {
    SCOPED_TRACE(fly::ModeName(mode));
    ASSERT_TRUE(Flight(mode).settleTime.has_value());
    // Several times faster at 60 steps a second, and with a far smaller swing back: the rudder,
    // which follows its level at 1 per second, lets the slip swing back by a third of Off's.
    EXPECT_LT(*Flight(mode).settleTime * 3, *off.settleTime);
    EXPECT_LT(Flight(mode).largestSlipAfterFirstSwing, off.largestSlipAfterFirstSwing / 2);
  }
}

// Off leaves the vessel to its own damping: in steps short against its period, the slip's
// envelope 0.1 exp(-ζωt) reaches the band at ln(20) / (ζω), and the last swing outside it comes
// less than half a period before that. At 60 steps a second the host's integration, which
// carries the yaw rate to first order, takes a little of that damping away: 44.3 s.
TEST(OffDecayTest, OffDecaysAtTheVesselsOwnDamping) {
  FlightSettings settings;
  settings.stepLength = 0.0005;
  const hostsim::ScratchDirectory scratch;
  const FlightResult off = fly::Fly(settings, Off);
  const FlightResult& atSixty = flytest::DefaultFlights().Result(Off);
  ASSERT_TRUE(atSixty.settleTime.has_value());
  EXPECT_NEAR(*atSixty.settleTime, 44.3, 0.05);
  const fly::YawModel model;
  const double rate = model.dampingRatio * model.naturalFrequency;
  const double envelopeInBand = std::log(0.1 / fly::kSettleBand) / rate;
  const double halfPeriod = M_PI / model.naturalFrequency;
  ASSERT_TRUE(off.settleTime.has_value());
  EXPECT_GT(*off.settleTime, envelopeInBand - halfPeriod);
  EXPECT_LT(*off.settleTime, envelopeInBand + 0.1);
  // The first swing back reaches 0.1 exp(-πζ / sqrt(1 - ζ²)).
  const double zeta = model.dampingRatio;
  EXPECT_NEAR(off.largestSlipAfterFirstSwing,
              0.1 * std::exp(-M_PI * zeta / std::sqrt(1 - zeta * zeta)), 1e-3);
}

struct UseCase {
  DamperMode mode;
  bool thrusters;
  bool rudder;
};

class ActuatorUseTest : public DefaultFlightsTest, public testing::WithParamInterface<UseCase> {};

// Each mode moves only its own actuators, and never fires both yaw groups at once.
TEST_P(ActuatorUseTest, MovesOnlyTheModesActuators) {
  const FlightResult& flight = Flight(GetParam().mode);
  EXPECT_EQ(flight.thrusterUse > 0.0, GetParam().thrusters);
  EXPECT_EQ(flight.rudderUse > 0.0, GetParam().rudder);
  for (const fly::Sample& sample : Samples(GetParam().mode)) {
    ASSERT_FALSE(sample.levels.group5 > 0.0 && sample.levels.group6 > 0.0) << sample.time;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ActuatorUseTest,
                         testing::Values(UseCase{Off, false, false}, UseCase{Rcs, true, false},
                                         UseCase{RudderOnly, false, true},
                                         UseCase{RudderAndRcs, true, true}),
                         [](const testing::TestParamInfo<UseCase>& info) {
                           return std::string(fly::ModeName(info.param.mode));
                         });

TEST_F(DefaultFlightsTest, SamplesCoverTheFlightStepByStep) {
  const FlightSettings settings;
  for (DamperMode mode : fly::FlownModes()) {
    const std::vector<fly::Sample>& samples = Samples(mode);
    ASSERT_EQ(samples.size(),
              static_cast<std::size_t>(std::lround(settings.flightTime / settings.stepLength)));
    EXPECT_EQ(samples.front().time, 0.0);
    EXPECT_EQ(samples.front().slip, settings.initialSlip);
    EXPECT_NEAR(samples.back().time, settings.flightTime - settings.stepLength, 1e-9);
  }
}

// The actuator use, added up as the flight goes, is the integral over the samples that the
// sink was handed, level by level.
TEST_F(DefaultFlightsTest, ActuatorUseIsTheIntegralOfTheSamplesLevels) {
  const double h = FlightSettings{}.stepLength;
  for (DamperMode mode : fly::FlownModes()) {
    SCOPED_TRACE(fly::ModeName(mode));
    double thrusters = 0.0;
    double rudder = 0.0;
    double moved = 0.0;
    for (const fly::Sample& sample : Samples(mode)) {
      thrusters += (sample.levels.group5 + sample.levels.group6) * h;
      rudder += std::fabs(sample.levels.rudder) * h;
      moved += std::fabs(sample.rudder) * h;
    }
    EXPECT_EQ(Flight(mode).thrusterUse, thrusters);
    EXPECT_EQ(Flight(mode).rudderUse, rudder);
    EXPECT_EQ(Flight(mode).rudderMoved, moved);
  }
}

// Counts the samples it is handed and keeps none.
class SampleCount : public fly::SampleSink {
 public:
  void Take(DamperMode, const fly::Sample&) override { ++count; }
  long count = 0;
};

// A flight keeps nothing per step, and of a million samples the plot's curve keeps at most four
// for each pixel column.
TEST(LongFlightTest, KeepsNoMoreThanThePlotsPixelColumns) {
  FlightSettings settings;
  settings.stepLength = 1e-3;
  settings.flightTime = 1000.0;
  const hostsim::ScratchDirectory scratch;
  SampleCount count;
  fly::SlipCurves curves(settings.flightTime);
  fly::SampleSinks both;
  both.Add(count);
  both.Add(curves);
  const FlightResult flight = fly::Fly(settings, Rcs, &both);

  EXPECT_EQ(count.count, 1000000);
  const std::size_t kept = curves.Curve(Rcs).size();
  EXPECT_LE(kept, 4u * fly::kPlotColumns);
  EXPECT_GE(kept, static_cast<std::size_t>(fly::kPlotColumns));
  EXPECT_TRUE(flight.settleTime.has_value());
}

// Remembers the first sample whose slip or levels are subnormal numbers.
class SubnormalWatch : public fly::SampleSink {
 public:
  void Take(DamperMode, const fly::Sample& sample) override {
    const fly::ActuatorLevels& levels = sample.levels;
    if (!first && (Subnormal(sample.slip) || Subnormal(levels.group5) || Subnormal(levels.group6) ||
                   Subnormal(levels.rudder))) {
      first = sample;
    }
  }
  std::optional<fly::Sample> first;

 private:
  static bool Subnormal(double value) { return std::fpclassify(value) == FP_SUBNORMAL; }
};

// Once the damper has brought the slip down, a long flight goes on at rest: neither the slip
// that the module reads nor the levels it sets sink into subnormal numbers, whose arithmetic
// made a flight's time grow far faster than its length (in Rcs the slip passed 1e-307 rad
// after some 510 s).
TEST(LongFlightTest, ComesToRestWithoutSubnormals) {
  FlightSettings settings;
  settings.stepLength = 0.01;
  settings.flightTime = 1000.0;
  const hostsim::ScratchDirectory scratch;
  for (DamperMode mode : fly::FlownModes()) {
    SCOPED_TRACE(fly::ModeName(mode));
    SubnormalWatch watch;
    const FlightResult flight = fly::Fly(settings, mode, &watch);
    EXPECT_TRUE(flight.settleTime.has_value());
    EXPECT_FALSE(watch.first) << "at " << watch.first->time << " s: slip " << watch.first->slip
                              << " rad, levels " << watch.first->levels.group5 << ", "
                              << watch.first->levels.group6 << ", " << watch.first->levels.rudder;
  }
}

// The sweep shows where the fixed gains give out: every damped mode settles at 60 steps a
// second, and at one step a second every flight diverges, Off too: the host's integration lets
// the lightly damped model vessel swing up from steps of 1/30 s, and beyond its range from
// 0.2 s.
TEST(SweepTest, ShowsWhereTheDamperStopsSettling) {
  const hostsim::ScratchDirectory scratch;
  const std::vector<fly::SweepRow> rows = fly::Sweep(FlightSettings{});
  ASSERT_EQ(rows.size(), fly::SweepStepLengths().size());
  EXPECT_NEAR(rows.front().stepLength, 1.0 / 60, 1e-12);
  EXPECT_EQ(rows.back().stepLength, 1.0);
  for (const fly::SweepRow& row : rows) {
    SCOPED_TRACE(row.stepLength);
    ASSERT_EQ(row.flights.size(), fly::FlownModes().size());
    for (const FlightResult& flight : row.flights) {
      SCOPED_TRACE(fly::ModeName(flight.mode));
      if (row.stepLength == rows.front().stepLength) {
        EXPECT_TRUE(flight.settleTime.has_value());
      } else if (row.stepLength == 1.0) {
        EXPECT_FALSE(flight.settleTime.has_value());
        ASSERT_TRUE(flight.recorded.divergedAt.has_value());
        EXPECT_LE(*flight.recorded.divergedAt, 10.0);
      }
    }
  }
  // Off at 0.15 s swings up but stays in range; at 0.2 s it leaves it.
  EXPECT_FALSE(rows[5].flights.front().recorded.divergedAt.has_value());
  EXPECT_FALSE(rows[5].flights.front().settleTime.has_value());
  EXPECT_TRUE(rows[6].flights.front().recorded.divergedAt.has_value());
}

struct ModelCase {
  const char* name;
  double damping;
  double initialSlip;
  bool settles;
  double largestAfterFirstSwing;  // expected, within 1e-3
};

class OffMeasureTest : public testing::TestWithParam<ModelCase> {};

// The measures of a flight in Off, on vessels whose motion is known in closed form, in steps
// short enough for the host's integration to follow it.
TEST_P(OffMeasureTest, MeasuresTheKnownMotion) {
  FlightSettings settings;
  settings.stepLength = 0.0002;
  settings.model.dampingRatio = GetParam().damping;
  settings.initialSlip = GetParam().initialSlip;
  const hostsim::ScratchDirectory scratch;
  const FlightResult flight = fly::Fly(settings, Off);
  EXPECT_EQ(flight.settleTime.has_value(), GetParam().settles);
  EXPECT_NEAR(flight.largestSlipAfterFirstSwing, GetParam().largestAfterFirstSwing, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Vessels, OffMeasureTest,
    testing::Values(
        // Undamped: it swings back to the full initial slip and never settles.
        ModelCase{"undamped", 0.0, 0.1, false, 0.1},
        // Critically damped: it creeps back without ever swinging through zero.
        ModelCase{"critically_damped", 1.0, 0.1, true, 0.0}),
    [](const testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

TEST(OffMeasureTest, InsideTheBandSettlesAtOnce) {
  FlightSettings settings;
  settings.initialSlip = 0.004;
  const hostsim::ScratchDirectory scratch;
  EXPECT_EQ(fly::Fly(settings, Off).settleTime, 0.0);
}

struct SelectionCase {
  DamperMode mode;
  double stepLength;
};

class SelectModeTest : public testing::TestWithParam<SelectionCase> {};

// The pilot reaches the mode at any step length, pressing the chord once per mode it passes,
// each press held for one step only.
TEST_P(SelectModeTest, ReachesTheModeWithSinglePresses) {
  const hostsim::ScratchDirectory scratch;
  hostsim::LoadModuleAfresh();
  hostsim::ResetWorld();
  hostsim::SetTracing(false);
  hostsim::SetFocus("model");
  int pressedSteps = 0;
  long steps = 0;
  bool pressedBefore = false;
  const long next = fly::SelectMode(GetParam().mode, GetParam().stepLength, 0, [&](double simt) {
    const bool pressed = hostsim::KeyState(0xA3) < 0 && hostsim::KeyState(0x7A) < 0;
    EXPECT_FALSE(pressed && pressedBefore) << "held over two steps at " << simt;
    pressedSteps += pressed ? 1 : 0;
    pressedBefore = pressed;
    EXPECT_EQ(simt, fly::StepTime(steps++, GetParam().stepLength));
    opcPreStep(simt, GetParam().stepLength, 0.0);
  });
  EXPECT_EQ(moduleState.mode, GetParam().mode);
  EXPECT_EQ(pressedSteps, static_cast<int>(GetParam().mode));
  EXPECT_EQ(moduleState.modeKeyCount, 1 + static_cast<int>(GetParam().mode));
  EXPECT_FALSE(hostsim::KeyState(0xA3) < 0);
  EXPECT_EQ(next, steps);
  hostsim::SetTracing(true);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectModeTest,
    testing::Values(SelectionCase{Rcs, 1.0 / 60}, SelectionCase{RudderOnly, 1.0 / 60},
                    SelectionCase{RudderAndRcs, 1.0 / 60}, SelectionCase{Off, 1.0 / 60},
                    SelectionCase{Off, 0.25}, SelectionCase{Off, 0.3}, SelectionCase{Off, 1.0},
                    SelectionCase{RudderAndRcs, 0.7}),
    [](const testing::TestParamInfo<SelectionCase>& info) {
      return std::string(fly::ModeName(info.param.mode)) + "_every_" +
             std::to_string(static_cast<int>(std::lround(info.param.stepLength * 1000))) + "_ms";
    });

// The rig keeps the module's log out of the directory that it was started in.
TEST(ScratchDirectoryTest, IsAFreshWorkingDirectoryForItsLifetime) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::path scratchPath;
  {
    const hostsim::ScratchDirectory scratch;
    scratchPath = scratch.path();
    EXPECT_EQ(std::filesystem::current_path(), scratchPath);
    EXPECT_TRUE(std::filesystem::is_empty(scratchPath));
    std::ofstream("OrbiterSound_Log.txt") << "entry\n";
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(scratchPath));
}

}  // namespace
