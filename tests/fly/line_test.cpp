// The mode line in the rig: what the line says in the rig's own flights, the steps in which a
// recording's pilot held the mode chord, and a recording's slip replayed through the module.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "line_figures.h"
#include "line_watch.h"
#include "recorded_line.h"
#include "recording.h"

namespace {

using fly::RecordedRow;

constexpr double kDegree = M_PI / 180.0;

// Rows of steps of length h, the first stamped at first (0 for a step's start, h for its end),
// whose thruster groups are set where thrusters(i) says so.
std::vector<RecordedRow> Rows(double h, double first, long count,
                              const std::function<bool(long)>& thrusters) {
  std::vector<RecordedRow> rows;
  for (long i = 0; i < count; ++i) {
    const double level = thrusters(i) ? 0.01 : 0.0;
    rows.push_back({first + static_cast<double>(i) * h, h, 0.0, 0.0, level, 0.0});
  }
  return rows;
}

bool Between(long i, long from, long to) { return i >= from && i <= to; }

struct ChordCase {
  const char* name;
  double h;
  double first;
  DamperMode mode;
  std::function<bool(long)> thrusters;
  std::vector<long> steps;
};

void PrintTo(const ChordCase& c, std::ostream* out) { *out << c.name; }

class ChordStepsTest : public testing::TestWithParam<ChordCase> {};

TEST_P(ChordStepsTest, AreWhereTheLevelsShowTheModeElseTheSchedule) {
  const ChordCase& c = GetParam();
  EXPECT_EQ(fly::RecordedChordSteps(Rows(c.h, c.first, 300, c.thrusters), c.mode), c.steps);
}

const auto kAtRest = [](long) { return false; };

INSTANTIATE_TEST_SUITE_P(
    Recordings, ChordStepsTest,
    testing::Values(
        // Groups set in RCS, let go in rudder only, set again in rudder and RCS, let go in Off.
        ChordCase{"levels_show_every_mode",
                  0.1,
                  0.0,
                  Off,
                  [](long i) { return Between(i, 5, 9) || Between(i, 15, 19); },
                  {5, 10, 15, 20}},
        // The step after the schedule's, as the files stamped with their step's end show it.
        ChordCase{"levels_a_step_after_the_schedule",
                  0.15,
                  0.0,
                  RudderOnly,
                  [](long i) { return Between(i, 4, 6); },
                  {4, 7}},
        ChordCase{"at_rest_the_schedule", 0.02, 0.0, RudderAndRcs, kAtRest, {25, 50, 75}},
        // Stamped with their steps' ends: the steps starting at 0.4, 1.0 and 1.4 s.
        ChordCase{"ends_of_steps_of_0_2_s", 0.2, 0.2, RudderAndRcs, kAtRest, {2, 5, 7}},
        // The hold-off from the session's start and between presses: the steps starting at
        // 0.6, 1.2 and 1.8 s.
        ChordCase{"ends_of_steps_of_0_6_s", 0.6, 0.6, RudderAndRcs, kAtRest, {1, 2, 3}},
        ChordCase{"ends_of_steps_of_0_3_s", 0.3, 0.3, RudderAndRcs, kAtRest, {2, 4, 6}},
        // A vessel at rest until a pulse long after the press, as on the runway.
        ChordCase{
            "a_later_pulse_is_no_press", 0.02, 0.0, Rcs, [](long i) { return i == 151; }, {25}},
        // Thrusters that push nothing: the groups never tell rudder only from RCS.
        ChordCase{"thrusters_that_never_fire", 0.1, 0.0, RudderOnly, kAtRest, {5, 10}},
        ChordCase{"no_mode_chosen", 0.1, 0.0, Unset, [](long i) { return i > 5; }, {}}),
    [](const testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

// A recording at 0.25 s steps to 44 s, its slip 0 before the kick and then swinging by
// ±amplitude, reversing every reversal s, in the steps from the kick (or from swingFrom) until
// swingUntil, after which it holds.
fly::Recording SwingingRecording(double amplitude, double swingUntil, double swingFrom = 4.0,
                                 double reversal = 0.5) {
  fly::Recording recording;
  recording.stepLength = 0.25;
  recording.flightTime = 40.0;
  for (long i = 0; i < 176; ++i) {
    const double t = static_cast<double>(i) * 0.25;
    const auto half =
        static_cast<long>(std::floor((std::min(t, swingUntil) - swingFrom) / reversal));
    const double slip = t < swingFrom ? 0.0 : (half % 2 == 0 ? amplitude : -amplitude);
    recording.steps.push_back({t, 0.25, slip, 0.0, 0.0, 0.0});
  }
  recording.rows = static_cast<long>(recording.steps.size());
  return recording;
}

struct ReplayCase {
  const char* name;
  fly::Recording recording;
  std::vector<long> chordSteps;
  std::optional<double> firstSwinging;
  long windowSwinging;
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

class ReplayTest : public testing::TestWithParam<ReplayCase> {
 protected:
  const hostsim::ScratchDirectory scratch_;
};

// The 6th reversal, at 7 s, is 3 s after the kick. The last 20 s hold 80 steps.
TEST_P(ReplayTest, TellsWhenAndHowLongTheLineSaidSwinging) {
  const ReplayCase& c = GetParam();
  const fly::LineFigures line = fly::ReplayLine(c.recording, c.chordSteps);
  EXPECT_EQ(line.firstSwinging, c.firstSwinging);
  EXPECT_EQ(line.windowSteps, 80);
  EXPECT_EQ(line.windowSwinging, c.windowSwinging);
}

INSTANTIATE_TEST_SUITE_P(
    Slips, ReplayTest,
    testing::Values(
        ReplayCase{"swings_to_the_end", SwingingRecording(0.1 * kDegree, 99.0), {2, 4}, 3.0, 80},
        ReplayCase{"no_mode_chosen", SwingingRecording(0.1 * kDegree, 99.0), {}, std::nullopt, 0},
        ReplayCase{
            "switched_off", SwingingRecording(0.1 * kDegree, 99.0), {2, 4, 6, 8}, std::nullopt, 0},
        ReplayCase{
            "rocks_too_little", SwingingRecording(0.02 * kDegree, 99.0), {2, 4}, std::nullopt, 0},
        // The last reversal at 29.5 s; swinging through 32.5 s, 35 steps of the window.
        ReplayCase{"stops_swinging", SwingingRecording(0.1 * kDegree, 29.75), {2, 4}, 3.0, 35},
        // In RCS from 0.5 s, reversing at every step from 1 s: swinging from 2.25 s, before the
        // kick, and so from the kick's step on.
        ReplayCase{"swings_before_the_kick",
                   SwingingRecording(0.1 * kDegree, 99.0, 0.5, 0.25),
                   {2},
                   0.0,
                   80}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return info.param.name; });

// The rig's own flight: the DeltaGlider's rudder keeps swinging at 6× and settles at 1×.
TEST(FlightLineTest, SaysSwingingWhereTheDamperSwings) {
  const hostsim::ScratchDirectory scratch;
  fly::FlightSettings settings = fly::DeltaGliderFlight();
  const fly::FlightResult settled = fly::Fly(settings, RudderOnly);
  EXPECT_FALSE(settled.line.firstSwinging);
  EXPECT_EQ(settled.line.windowSwinging, 0);
  EXPECT_EQ(settled.line.windowSteps, 1200);
  settings.stepLength = 0.1;
  const fly::FlightResult swinging = fly::Fly(settings, RudderOnly);
  ASSERT_TRUE(swinging.line.firstSwinging);
  EXPECT_GT(*swinging.line.firstSwinging, 0.0);
  EXPECT_LT(*swinging.line.firstSwinging, 10.0);
  EXPECT_EQ(swinging.line.windowSteps, 200);
  EXPECT_EQ(swinging.line.windowSwinging, 200);
}

// The chord in the given steps: a single press flies RCS whatever mode was asked for, two
// presses rudder only, and two presses closer than the module's hold-off RCS again.
TEST(FlightLineTest, PressesTheChordInTheGivenSteps) {
  const hostsim::ScratchDirectory scratch;
  for (const auto& [steps, thrusters] : std::vector<std::pair<std::vector<long>, bool>>{
           {{5}, true}, {{5, 10}, false}, {{5, 7}, true}}) {
    fly::FlightSettings settings = fly::DeltaGliderFlight();
    settings.stepLength = 0.1;
    settings.chordSteps = steps;
    const fly::FlightResult flight = fly::Fly(settings, RudderOnly);
    EXPECT_EQ(flight.thrusterUse > 0.0, thrusters) << steps.size();
    EXPECT_EQ(flight.rudderUse > 0.0, !thrusters) << steps.size();
  }
}

using flytest::Line;

TEST(LineTablesTest, PutTheReplayBesideTheFlight) {
  const std::string rows = fly::LineComparisonRows(Line(1.4, 200, 200), Line(std::nullopt, 200, 0));
  EXPECT_NE(rows.find("| the line says swinging after the kick, from (s) | 1.40 | never |\n"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("(share of the steps) | 100 % | 0 % |\n"), std::string::npos) << rows;
  EXPECT_NE(fly::LineComparisonRows(Line(0.5, 3, 1), Line(0.5, 0, 0)).find("| 33.3 % | - |\n"),
            std::string::npos);
}

TEST(LineTablesTest, SweepGivesTheShortestStepThatSwings) {
  const auto flight = [](DamperMode mode, std::optional<double> from) {
    fly::FlightResult result;
    result.mode = mode;
    result.line.firstSwinging = from;
    return result;
  };
  const std::string table = fly::LineSweepTable(
      {{0.05, {flight(Rcs, std::nullopt), flight(RudderOnly, std::nullopt)}},
       {0.1, {flight(Rcs, std::nullopt), flight(RudderOnly, 2.0), flight(RudderAndRcs, 3.0)}},
       {0.2, {flight(Rcs, 1.0), flight(RudderOnly, 2.0), flight(RudderAndRcs, 3.0)}}});
  EXPECT_NE(table.find("| RCS | 0.200 |\n| rudder only | 0.100 |\n| rudder and RCS | 0.100 |\n"),
            std::string::npos)
      << table;
  EXPECT_NE(
      fly::LineSweepTable({{0.1, {flight(Rcs, std::nullopt)}}}).find("| RCS | at none swept |"),
      std::string::npos);
}

}  // namespace
