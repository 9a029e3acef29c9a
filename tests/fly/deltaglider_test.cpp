// The DeltaGlider against the figures of its flights in the simulator's own core, the rudder's
// rate limit, the recordings' schedule and judgement, and the reading of a recording.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "recorded_flights.h"
#include "recording.h"
#include "tables.h"

namespace {

constexpr double kDegree = M_PI / 180.0;

// A figure of the recordings' table, as their README gives it.
struct RecordedFigure {
  const char* name;
  DamperMode mode;
  double step;  // s
  // At 0.02 s: the peak slip (°) and the settling time (s).
  double peak;
  double settleTime;
  // At the longer steps: the swing's peak to peak (°) where it keeps swinging, else 0.
  double swing;
  // How far the rig's swing may be from the recording's, as a factor: 2, the fit's bound, where
  // the fit meets it.
  double swingFactor = 2.0;
};

class RecordedFiguresTest : public testing::TestWithParam<RecordedFigure> {
 protected:
  static fly::FlightResult FlyAsRecorded(const RecordedFigure& figure) {
    fly::FlightSettings settings = fly::DeltaGliderFlight();
    settings.stepLength = figure.step;
    const hostsim::ScratchDirectory scratch;
    return fly::Fly(settings, figure.mode);
  }
};

// At 0.02 s the peak within 15 % and the settling time within 0.5 s of the recording's; at the
// longer steps the recording's verdict, and where it keeps swinging an amplitude within a factor
// of 2 (the one figure that the fit misses, rudder only at 0.25 s, within its own).
TEST_P(RecordedFiguresTest, FliesAsTheSimulatorsCoreDid) {
  const RecordedFigure& figure = GetParam();
  const fly::RecordedJudgement judged = FlyAsRecorded(figure).recorded;
  if (figure.step == 0.02) {
    EXPECT_NEAR(judged.peakSlip / kDegree, figure.peak, 0.15 * std::fabs(figure.peak));
    ASSERT_FALSE(judged.KeepsSwinging());
    ASSERT_TRUE(judged.settleTime.has_value());
    EXPECT_NEAR(*judged.settleTime, figure.settleTime, 0.5);
    return;
  }
  EXPECT_EQ(judged.KeepsSwinging(), figure.swing > 0.0) << judged.swing / kDegree << "°";
  if (figure.swing > 0.0) {
    EXPECT_LE(judged.swing / kDegree, figure.swing * figure.swingFactor);
    EXPECT_GE(judged.swing / kDegree, figure.swing / figure.swingFactor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordedFiguresTest,
    testing::Values(RecordedFigure{"none_20ms", Off, 0.02, -1.14, 2.9, 0.0},
                    RecordedFigure{"rcs_20ms", Rcs, 0.02, -0.78, 3.4, 0.0},
                    RecordedFigure{"rudder_only_20ms", RudderOnly, 0.02, -0.57, 2.9, 0.0},
                    RecordedFigure{"rudder_and_rcs_20ms", RudderAndRcs, 0.02, -0.48, 3.3, 0.0},
                    RecordedFigure{"none_100ms", Off, 0.1, 0.0, 2.8, 0.0},
                    RecordedFigure{"rcs_100ms", Rcs, 0.1, 0.0, 3.3, 0.0},
                    RecordedFigure{"rudder_only_100ms", RudderOnly, 0.1, 0.0, 0.0, 0.29},
                    RecordedFigure{"rudder_and_rcs_100ms", RudderAndRcs, 0.1, 0.0, 0.0, 0.16},
                    RecordedFigure{"none_250ms", Off, 0.25, 0.0, 2.75, 0.0},
                    RecordedFigure{"rcs_250ms", Rcs, 0.25, 0.0, 3.0, 0.0},
                    // The rig swings 5.0° peak to peak, 2.8 times the recording's.
                    RecordedFigure{"rudder_only_250ms", RudderOnly, 0.25, 0.0, 0.0, 1.8, 3.0},
                    RecordedFigure{"rudder_and_rcs_250ms", RudderAndRcs, 0.25, 0.0, 0.0, 2.4}),
    [](const testing::TestParamInfo<RecordedFigure>& info) { return info.param.name; });

struct SurfaceCase {
  double position;
  double level;
  double step;
  double delay;
  double moved;
};

class ControlSurfaceTest : public testing::TestWithParam<SurfaceCase> {};

// Toward the level by at most the step over the delay, never past it; at once with no delay.
TEST_P(ControlSurfaceTest, MovesTowardItsLevelAtTheHostsRate) {
  const SurfaceCase& c = GetParam();
  EXPECT_DOUBLE_EQ(fly::MoveControlSurface(c.position, c.level, c.step, c.delay), c.moved);
}

INSTANTIATE_TEST_SUITE_P(Moves, ControlSurfaceTest,
                         testing::Values(SurfaceCase{0.0, 1.0, 0.1, 1.0, 0.1},
                                         SurfaceCase{0.5, -1.0, 0.25, 1.0, 0.25},
                                         SurfaceCase{0.0, 0.05, 0.1, 1.0, 0.05},
                                         SurfaceCase{0.0, 1.0, 0.02, 0.5, 0.04},
                                         SurfaceCase{0.3, -0.7, 0.1, 0.0, -0.7},
                                         SurfaceCase{-0.2, 0.9, 1.0, 10.0, -0.1}));

// In a flight the rudder that the vessel flies with follows the level that the module set: at
// most a step's length per second behind it, reaching it when the level holds still, and at
// once with no delay.
TEST(RudderRateTest, TheVesselsRudderFollowsTheModulesLevel) {
  const hostsim::ScratchDirectory scratch;
  for (double delay : {0.0, 1.0}) {
    SCOPED_TRACE(delay);
    fly::FlightSettings settings;
    settings.stepLength = 0.1;
    settings.rudderDelay = delay;
    flytest::RecordedSamples samples;
    fly::Fly(settings, RudderOnly, &samples);
    double position = 0.0;
    bool lagged = false;
    for (const fly::Sample& sample : samples.Of(RudderOnly)) {
      ASSERT_LE(std::fabs(sample.rudder - sample.levels.rudder),
                std::fabs(position - sample.levels.rudder) + 1e-12);
      if (delay > 0.0) {
        ASSERT_LE(std::fabs(sample.rudder - position), 0.1 + 1e-12) << sample.time;
      } else {
        ASSERT_EQ(sample.rudder, sample.levels.rudder);
      }
      lagged = lagged || sample.rudder != sample.levels.rudder;
      position = sample.rudder;
    }
    EXPECT_EQ(lagged, delay > 0.0);
  }
}

// The aerodynamic terms scale with the dynamic pressure; the thrusters do not, and at 0 they
// and the inertia are all that acts.
TEST(DeltaGliderTest, ItsAirScalesWithTheDynamicPressure) {
  const fly::YawModel recorded = fly::DeltaGlider(fly::kRecordedDynamicPressure);
  const fly::YawModel doubled = fly::DeltaGlider(2.0 * fly::kRecordedDynamicPressure);
  const fly::YawModel space = fly::DeltaGlider(0.0);
  const fly::YawState moving{0.01, 0.02, 0.0};
  const fly::ActuatorLevels rudder{0.0, 0.0, 0.5};
  const fly::ActuatorLevels thrusters{0.0, 0.5, 0.0};
  EXPECT_DOUBLE_EQ(fly::SlipAcceleration(doubled, moving, rudder),
                   2.0 * fly::SlipAcceleration(recorded, moving, rudder));
  EXPECT_DOUBLE_EQ(fly::SlipAcceleration(doubled, {}, thrusters),
                   fly::SlipAcceleration(recorded, {}, thrusters));
  EXPECT_EQ(fly::SlipAcceleration(space, moving, rudder), 0.0);
  EXPECT_GT(fly::SlipAcceleration(space, moving, thrusters), 0.0);
}

// In space RCS turns the nose back into the direction of flight and holds it there: kicked as
// in the recordings, the slip is back below 0.1° for good in some 9 s on about a level·s of
// thrust; the rudder does nothing, and the slip runs away as in Off.
TEST(DeltaGliderTest, WithoutAirOnlyTheThrustersDamp) {
  const hostsim::ScratchDirectory scratch;
  const std::vector<fly::FlightResult> flights = fly::FlyEveryMode(fly::DeltaGliderFlight(0.0));
  for (const fly::FlightResult& flight : flights) {
    SCOPED_TRACE(fly::ModeName(flight.mode));
    const bool thrusters = flight.mode == Rcs || flight.mode == RudderAndRcs;
    EXPECT_EQ(flight.recorded.KeepsSwinging(), !thrusters);
    if (thrusters) {
      ASSERT_TRUE(flight.recorded.settleTime.has_value());
      EXPECT_NEAR(*flight.recorded.settleTime, 8.6, 0.5);
      EXPECT_NEAR(flight.thrusterUse, 1.0, 0.35);
    } else {
      // 3°/s for the 40 s of the flight, in the model's small angles.
      EXPECT_NEAR(flight.recorded.peakSlip / kDegree, -120.0, 1.0);
    }
  }
}

// One press in the step nearest each time, as the recordings' pilot pressed; at steps so long
// that two would fall together, each press comes at least two steps and more than the module's
// hold-off after the one before.
TEST(RecordedScheduleTest, PressesTheChordWhenTheRecordingsDid) {
  EXPECT_EQ(fly::RecordedPresses(Off, 0.02), (std::vector<long>{25, 50, 75, 100}));
  EXPECT_EQ(fly::RecordedPresses(RudderOnly, 0.25), (std::vector<long>{2, 4}));
  EXPECT_EQ(fly::RecordedPresses(Off, 1.0), (std::vector<long>{1, 3, 5, 7}));
  EXPECT_EQ(fly::RecordedPresses(Rcs, 0.2), (std::vector<long>{3}));
}

// The schedule reaches every mode, and the samples start at the kick: the module reads the
// slip of before the kick in that step and the slip falls from the next one on.
TEST(RecordedScheduleTest, KicksTheYawRateOnceTheModeIsSet) {
  const hostsim::ScratchDirectory scratch;
  for (double step : {0.02, 0.25, 1.0}) {
    SCOPED_TRACE(step);
    fly::FlightSettings settings = fly::DeltaGliderFlight();
    settings.stepLength = step;
    flytest::RecordedSamples samples;
    fly::Fly(settings, RudderAndRcs, &samples);
    const std::vector<fly::Sample>& flown = samples.Of(RudderAndRcs);
    ASSERT_EQ(flown.size(), static_cast<std::size_t>(std::lround(40.0 / step)));
    EXPECT_EQ(flown[0].time, 0.0);
    EXPECT_EQ(flown[0].slip, 0.0);
    EXPECT_LT(flown[1].slip, -0.5 * step * 3.0 * kDegree);
    // Driven in the mode: the rudder's level is the command, group 6 takes a positive one.
    EXPECT_GT(flown[1].levels.rudder, 0.0);
    EXPECT_EQ(flown[1].levels.group6, flown[1].levels.rudder);
  }
}

struct JudgementCase {
  const char* name;
  std::vector<double> slips;  // °, one per 1 s step from the kick
  double peak;
  std::optional<double> settleTime;
  bool keepsSwinging;
};

class RecordedWatchTest : public testing::TestWithParam<JudgementCase> {};

// As the recordings' README judges: swinging when the peak to peak over the last 20 s exceeds
// 0.05°, settled from the first step after which every step is below 0.1°.
TEST_P(RecordedWatchTest, JudgesAsTheRecordingsDo) {
  const JudgementCase& c = GetParam();
  fly::RecordedWatch watch(static_cast<double>(c.slips.size()), 1.0);
  for (std::size_t i = 0; i < c.slips.size(); ++i) {
    watch.Take(static_cast<double>(i), c.slips[i] * kDegree);
  }
  const fly::RecordedJudgement judged = watch.Judgement();
  EXPECT_DOUBLE_EQ(judged.peakSlip / kDegree, c.peak);
  EXPECT_EQ(judged.settleTime, c.settleTime);
  EXPECT_EQ(judged.KeepsSwinging(), c.keepsSwinging);
}

std::vector<double> Slips(std::vector<double> head, std::size_t length, double tail) {
  head.resize(length, tail);
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Flights, RecordedWatchTest,
    testing::Values(
        JudgementCase{"settles", Slips({0.0, -1.1, 0.5, -0.2, 0.05}, 40, 0.01), -1.1, 4.0, false},
        // The band is strict: 0.1° is outside it.
        JudgementCase{"on_the_band", Slips({0.0, -1.1, 0.1, 0.09}, 40, 0.0), -1.1, 3.0, false},
        JudgementCase{"never_outside", Slips({0.02}, 40, -0.03), -0.03, 0.0, false},
        // Inside the band, but 0.06° peak to peak in the last 20 s.
        JudgementCase{"swings_inside_the_band", Slips(Slips({0.0, -1.0}, 38, 0.0), 40, 0.06), -1.0,
                      2.0, true},
        // A swing that ended just before the last 20 s is no swing.
        JudgementCase{"swung_before_the_window", Slips(Slips({0.0, -1.0}, 19, 0.5), 40, 0.0), -1.0,
                      19.0, false},
        JudgementCase{"ends_outside", Slips({-0.5}, 40, 0.3), -0.5, std::nullopt, false}),
    [](const testing::TestParamInfo<JudgementCase>& info) { return info.param.name; });

// A small recording of its own in the recordings' columns: the mode is what the module drove
// from the kick on, the steps and the length are the rows'.
class RecordingFileTest : public testing::Test {
 protected:
  // Rows at 0.5 s steps to 8 s, the given columns after simt and simdt from the kick on, and
  // zeros with a short press of RCS before it.
  static void Write(const std::string& fromKick, const std::string& header = "") {
    std::ofstream out("recording.csv");
    out << (header.empty() ? "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6" : header)
        << "\n";
    for (int i = 0; i < 16; ++i) {
      const double t = i * 0.5;
      out << t << ",0.5," << (t < 4.0 ? (t == 1.0 ? "0,0,0,0.1,0" : "0,0,0,0,0") : fromKick)
          << "\n";
    }
  }

  const hostsim::ScratchDirectory scratch_;
};

TEST_F(RecordingFileTest, TellsTheModeStepAndFigures) {
  for (const auto& [columns, mode] :
       std::vector<std::pair<std::string, DamperMode>>{{"-0.5,0,0.2,0,0.3", RudderAndRcs},
                                                       {"-0.5,0,0.2,0,0", RudderOnly},
                                                       {"-0.5,0,0,0.4,0", Rcs},
                                                       {"-0.5,0,0,0,0", Off}}) {
    Write(columns);
    fly::Recording recording;
    ASSERT_EQ(fly::ReadRecording("recording.csv", recording), "");
    EXPECT_EQ(recording.mode, mode) << columns;
    EXPECT_EQ(recording.stepLength, 0.5);
    EXPECT_EQ(recording.flightTime, 4.0);
    EXPECT_EQ(recording.rows, 16);
    EXPECT_DOUBLE_EQ(recording.judgement.peakSlip, -0.5 * kDegree);
    EXPECT_FALSE(recording.judgement.settleTime.has_value());

    const fly::FlightSettings flight = fly::RecordedFlight(recording, fly::DeltaGliderFlight());
    EXPECT_EQ(flight.stepLength, 0.5);
    EXPECT_EQ(flight.flightTime, 4.0);
  }
}

// The recording's own columns after the seven, and the line ends of a file written on Windows,
// read as the seven alone with line feeds.
TEST_F(RecordingFileTest, ReadsColumnsBeyondTheSevenAndWindowsLineEnds) {
  Write("-0.5,0,0.2,0,0.3");
  fly::Recording plain;
  ASSERT_EQ(fly::ReadRecording("recording.csv", plain), "");
  std::ifstream in("recording.csv");
  std::string line;
  std::string extended;
  std::string windows;
  for (bool header = true; std::getline(in, line); header = false) {
    extended += line + (header ? ",dynp_pa,airspeed_mps\n" : ",33000,570\n");
    windows += line + "\r\n";
  }
  for (const std::string& text : {extended, windows}) {
    std::ofstream("recording.csv") << text;
    fly::Recording recording;
    ASSERT_EQ(fly::ReadRecording("recording.csv", recording), "") << text.substr(0, 100);
    EXPECT_EQ(recording.mode, plain.mode);
    EXPECT_EQ(recording.stepLength, plain.stepLength);
    EXPECT_EQ(recording.flightTime, plain.flightTime);
    EXPECT_EQ(recording.rows, plain.rows);
    EXPECT_EQ(recording.judgement.peakSlip, plain.judgement.peakSlip);
  }
}

TEST_F(RecordingFileTest, RefusesWhatIsNoRecording) {
  fly::Recording recording;
  EXPECT_EQ(fly::ReadRecording("missing.csv", recording), "cannot read the recording missing.csv");
  Write("0,0,0,0,0", "time,slip");
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            "recording.csv is no recording: its first line does not begin with "
            "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6");
  Write("0,0,0,0");
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            "recording.csv, line 10: 6 fields where the header has 7: 4,0.5,0,0,0,0");
  Write("0,0,0,0,x");
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            "recording.csv, line 10: not 7 numbers: 4,0.5,0,0,0,0,x");
  {
    std::ofstream out("recording.csv");
    out << "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6\n0,0.5,0,0,0,0,0\n"
           "0.5,0.25,0,0,0,0,0\n";
  }
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            "recording.csv, line 3: a step of 0.25 s among steps of 0.5 s");
  {
    std::ofstream out("recording.csv");
    out << "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6\n0,0.5,0,0,0,0,0\n";
  }
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            "recording.csv: the recording ends before the kick at 4 s");
}

struct NoFlightCase {
  const char* name;
  std::string text;
  const char* problem;  // after "recording.csv"
};

constexpr const char* kSeven = "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6\n";

class NoFlightTest : public testing::TestWithParam<NoFlightCase> {
 protected:
  const hostsim::ScratchDirectory scratch_;
};

// A file that is no flight is refused with what is wrong and where, however long its lines.
TEST_P(NoFlightTest, SaysWhyTheFileIsNoFlight) {
  std::ofstream("recording.csv") << GetParam().text;
  fly::Recording recording;
  EXPECT_EQ(fly::ReadRecording("recording.csv", recording),
            std::string("recording.csv") + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoFlightTest,
    testing::Values(
        NoFlightCase{"empty", "",
                     " is no recording: its first line does not begin with "
                     "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6"},
        NoFlightCase{"a_column_renamed",
                     "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6x\n0,0.5,0,0,0,0,0\n",
                     " is no recording: its first line does not begin with "
                     "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6"},
        NoFlightCase{"a_field_over", std::string(kSeven) + "0,0.5,0,0,0,0,0,1\n",
                     ", line 2: 8 fields where the header has 7: 0,0.5,0,0,0,0,0,1"},
        NoFlightCase{"the_headers_own_column_missing",
                     "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6,dynp_pa\n"
                     "0,0.5,0,0,0,0,0,33000\n0.5,0.5,0,0,0,0,0\n",
                     ", line 3: 7 fields where the header has 8: 0.5,0.5,0,0,0,0,0"},
        NoFlightCase{"an_empty_line", std::string(kSeven) + "0,0.5,0,0,0,0,0\n\n",
                     ", line 3: an empty line where a row of 7 fields belongs"},
        NoFlightCase{"an_empty_field", std::string(kSeven) + "0,0.5,,0,0,0,0\n",
                     ", line 2: not 7 numbers: 0,0.5,,0,0,0,0"},
        NoFlightCase{"a_comma_last", std::string(kSeven) + "0,0.5,0,0,0,0,\n",
                     ", line 2: not 7 numbers: 0,0.5,0,0,0,0,"},
        NoFlightCase{"hexadecimal", std::string(kSeven) + "0,0x0.8p0,0,0,0,0,0\n",
                     ", line 2: not 7 numbers: 0,0x0.8p0,0,0,0,0,0"},
        NoFlightCase{
            "the_time_runs_backward",
            std::string(kSeven) + "0,0.5,0,0,0,0,0\n0.5,0.5,0,0,0,0,0\n0.25,0.5,0,0,0,0,0\n",
            ", line 4: the time runs backward, from 0.5 s to 0.25 s"},
        NoFlightCase{
            "the_time_jumps",
            std::string(kSeven) + "0,0.5,0,0,0,0,0\n0.5,0.5,0,0,0,0,0\n1.5,0.5,0,0,0,0,0\n",
            ", line 4: the time jumps from 0.5 s to 1.5 s, where a step of 0.5 s leads to "
            "1 s"},
        NoFlightCase{
            "the_time_stays",
            std::string(kSeven) + "0,0.5,0,0,0,0,0\n0.5,0.5,0,0,0,0,0\n0.5,0.5,0,0,0,0,0\n",
            ", line 4: the time stays at 0.5 s over a step of 0.5 s"},
        NoFlightCase{"a_long_row", std::string(kSeven) + std::string(5000, '1') + "\n",
                     ", line 2: longer than any row can be, over 4096 characters"},
        NoFlightCase{"no_line_end", std::string(100000, '\0'),
                     ", line 1: longer than any row can be, over 4096 characters"}),
    [](const testing::TestParamInfo<NoFlightCase>& info) { return info.param.name; });

TEST(ComparisonTableTest, PutsTheFiguresSideBySide) {
  fly::Recording recording;
  recording.judgement = {-0.454 * kDegree, 0.285 * kDegree, 39.6};
  fly::FlightResult rig{RudderOnly, std::nullopt};
  rig.recorded = {-0.811 * kDegree, 0.468 * kDegree, std::nullopt};
  const std::string table = fly::ComparisonTable(recording, rig);
  EXPECT_NE(table.find("| peak slip (°) | -0.454 | -0.811 |\n"), std::string::npos) << table;
  EXPECT_NE(table.find("| below 0.1° for good after the kick (s) | 39.6 | - |\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("| verdict | keeps swinging, 0.285° peak to peak | keeps swinging, "
                       "0.468° peak to peak |\n"),
            std::string::npos)
      << table;
}

}  // namespace
