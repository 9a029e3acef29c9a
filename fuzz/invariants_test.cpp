// The fuzzer's checks must pass what the module does and flag what it must never do.
#include "fuzz/invariants.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using hostsim::Actuator;
using hostsim::Call;
using hostsim::CallKind;
using hostsim::LevelCall;
using invariants::LogState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

LevelCall Group(int group, double level, const std::string& vessel = "A") {
  return LevelCall{vessel, Actuator::ThrusterGroup, group, level};
}
LevelCall Rudder(double level, const std::string& vessel = "A") {
  return LevelCall{vessel, Actuator::ControlSurface, 1, level};
}

std::vector<LevelCall> Released(std::vector<LevelCall> driven = {}) {
  std::vector<LevelCall> levels = {Group(5, 0.0), Group(6, 0.0), Rudder(0.0)};
  levels.insert(levels.end(), driven.begin(), driven.end());
  return levels;
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) {
    text += problem + "\n";
  }
  return text;
}

std::vector<std::string> CheckLevels(const std::vector<LevelCall>& levels,
                                     const std::string& focus = "A") {
  invariants::SoundSession session;
  return invariants::CheckStep({}, levels, focus, session);
}

TEST(StepCheck, PassesTheLevelsOfEveryMode) {
  const std::vector<std::vector<LevelCall>> modes = {
      {},                                                      // Unset or Off, released
      Released(),                                              // the release stage alone
      Released({Group(5, 0.4), Group(6, 0.0)}),                // Rcs, command -0.4
      Released({Group(6, 1.0), Group(5, 0.0)}),                // Rcs, command 1.0
      Released({Group(5, 0.0), Group(6, 0.0)}),                // Rcs, command 0
      Released({Rudder(-1.0)}),                                // RudderOnly
      Released({Group(6, 0.4), Group(5, 0.0), Rudder(0.4)}),   // RudderAndRcs, 0.4
      Released({Group(5, 0.4), Group(6, 0.0), Rudder(-0.4)}),  // RudderAndRcs, -0.4
  };
  for (const auto& levels : modes) {
    EXPECT_EQ(Joined(CheckLevels(levels)), "") << levels.size() << " calls";
  }
}

TEST(StepCheck, FlagsLevelsThatNoModeMakes) {
  struct {
    const char* what;
    std::vector<LevelCall> levels;
    const char* problem;
  } cases[] = {
      {"a NaN level", Released({Group(5, kNaN), Group(6, 0.0)}), "outside its range"},
      {"a thruster level above 1", Released({Group(5, 1.5), Group(6, 0.0)}), "outside its range"},
      {"a negative thruster level", Released({Group(5, -0.1), Group(6, 0.0)}), "outside its range"},
      {"a rudder level below -1", Released({Rudder(-1.0000001)}), "outside its range"},
      {"both groups fired", Released({Group(6, 0.4), Group(5, 0.3)}), "both thruster groups"},
      {"both groups fired across calls",
       {Group(5, 0.2), Group(6, 0.2), Rudder(0.0)},
       "both thruster groups"},
      {"driven without the release stage", {Group(5, 0.4), Group(6, 0.0)}, "no mode makes"},
      {"group 6 given a command that is not above 0", Released({Group(6, 0.0), Group(5, 0.0)}),
       "no mode makes"},
      {"the rudder against the thrusters", Released({Group(6, 0.4), Group(5, 0.0), Rudder(-0.4)}),
       "no mode makes"},
      {"the rudder with another command", Released({Group(5, 0.4), Group(6, 0.0), Rudder(-0.3)}),
       "no mode makes"},
      {"the release stage in another order",
       {Group(6, 0.0), Group(5, 0.0), Rudder(0.0)},
       "no mode makes"},
      {"another thruster group", Released({Group(7, 0.4), Group(6, 0.0)}), "does not drive"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Joined(CheckLevels(c.levels)).find(c.problem), std::string::npos) << c.what;
  }
}

TEST(StepCheck, FlagsCallsToAVesselWithoutTheFocus) {
  EXPECT_NE(Joined(CheckLevels(Released(), "B")).find("without the focus"), std::string::npos);
  EXPECT_NE(Joined(CheckLevels(Released(), "")).find("without the focus"), std::string::npos);

  invariants::SoundSession session;
  const std::vector<Call> elsewhere = {{CallKind::Focus, "oapiGetVesselInterface(B) = B"},
                                       {CallKind::Slip, "B.GetSlipAngle() = 0.05"}};
  EXPECT_EQ(invariants::CheckStep(elsewhere, {}, "A", session).size(), 2u);
  const std::vector<Call> here = {{CallKind::Focus, "oapiGetFocusObject() = A"},
                                  {CallKind::Focus, "oapiGetVesselInterface(A) = A"},
                                  {CallKind::Slip, "A.GetSlipAngle() = nan"}};
  EXPECT_EQ(Joined(invariants::CheckStep(here, {}, "A", session)), "");
  const std::vector<Call> noVessel = {{CallKind::Focus, "oapiGetFocusObject() = Moon"},
                                      {CallKind::Focus, "oapiGetVesselInterface(Moon) = null"}};
  EXPECT_EQ(Joined(invariants::CheckStep(noVessel, {}, "", session)), "");
}

TEST(StepCheck, PassesWaveCallsOnlyWithTheSessionsIdAndASlotInRange) {
  struct {
    const char* call;
    bool passes;
  } cases[] = {
      {"PlayMFDWaveOBSound3(3, 1, 0, 254, 0) = 1", true},
      {"StopMFDWave3(3, 9) = 1", true},
      {"LoadMFDWaveOBSound3(3, 0, \"Sound/Yawkeep/yawkeep_off.wav\", 0) = 1", true},
      {"PlayMFDWaveOBSound3(3, 10, 0, 254, 0) = 1", false},
      {"StopMFDWave3(3, -1) = 1", false},
      {"PlayMFDWaveOBSound3(5, 1, 0, 254, 0) = 1", false},  // not this session's id
  };
  for (const auto& c : cases) {
    invariants::SoundSession session{true, 3};
    const auto problems = invariants::CheckStep({{CallKind::Sound, c.call}}, {}, "A", session);
    EXPECT_EQ(problems.empty(), c.passes) << c.call << "\n" << Joined(problems);
  }
  // Ids outside 0 to 39 never pass, even when the library handed them out.
  for (const int id : {40, -1}) {
    invariants::SoundSession session{true, id};
    const std::string call = "StopMFDWave3(" + std::to_string(id) + ", 0) = 1";
    EXPECT_NE(Joined(invariants::CheckStep({{CallKind::Sound, call}}, {}, "A", session))
                  .find("outside ids 0 to 39"),
              std::string::npos)
        << id;
  }
  // No wave call without a connection; the connection in the step gives the id.
  invariants::SoundSession session;
  EXPECT_FALSE(
      invariants::CheckStep({{CallKind::Sound, "StopMFDWave3(0, 0) = 1"}}, {}, "A", session)
          .empty());
  const std::vector<Call> connection = {
      {CallKind::Sound, "GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = 39"},
      {CallKind::Sound,
       "LoadMFDWaveOBSound3(39, 3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 0) = 1"}};
  EXPECT_EQ(Joined(invariants::CheckStep(connection, {}, "", session)), "");
  EXPECT_TRUE(session.connected);
  EXPECT_EQ(session.clientId, 39);
}

const std::string kHeader = "Orbiter Sound Log Started\r\n*****************************\r\n\r\n";

LogState Log(LogState::Kind kind, const std::string& bytes = "") {
  LogState state;
  state.kind = kind;
  state.bytes = bytes;
  return state;
}
LogState File(const std::string& bytes) { return Log(LogState::File, bytes); }
const LogState kMissing = Log(LogState::Missing);
const LogState kDirectory = Log(LogState::Directory);

TEST(LogCheck, PassesAnEntryAppendedAfterWhatWasThere) {
  EXPECT_EQ(Joined(invariants::CheckLog(kMissing, File(kHeader + "ERR01= x\r\n"), "ERR01= x")), "");
  EXPECT_EQ(Joined(invariants::CheckLog(File("other\r\n"), File("other\r\n\r\n"), "")), "");
  EXPECT_EQ(Joined(invariants::CheckLog(File("partial"), File("partial"), std::nullopt)), "");
  EXPECT_EQ(Joined(invariants::CheckLog(kDirectory, kDirectory, "ERR01= x")), "");
  EXPECT_EQ(Joined(invariants::CheckLog(kMissing, kMissing, std::nullopt)), "");
}

TEST(LogCheck, FlagsALogThatLostBytesOrGotOtherThanItsEntry) {
  struct {
    const char* what;
    LogState before;
    LogState after;
    std::optional<std::string> entry;
  } cases[] = {
      {"truncated", File("earlier\r\n"), File(""), std::nullopt},
      {"rewritten with a header", File("earlier\r\n"), File(kHeader + "\r\n"), ""},
      {"overwritten in place", File("earlier\r\n"), File("EARLIER\r\n\r\n"), ""},
      {"removed", File("earlier\r\n"), kMissing, std::nullopt},
      {"a directory removed", kDirectory, kMissing, "ERR01= x"},
      {"a second header", File("earlier\r\n"), File("earlier\r\n" + kHeader + "\r\n"), ""},
      {"no header in a new file", kMissing, File("ERR01= x\r\n"), "ERR01= x"},
      {"the entry missing", File("earlier\r\n"), File("earlier\r\n"), ""},
      {"an entry when none is due", File("earlier\r\n"), File("earlier\r\n\r\n"), std::nullopt},
      {"a file when none is due", kMissing, File(kHeader), std::nullopt},
      {"another entry", File(""), File("ERR02= x\r\n"), "ERR01= x"},
      {"a bare line feed", File(""), File("ERR01= x\n"), "ERR01= x"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(invariants::CheckLog(c.before, c.after, c.entry).empty()) << c.what;
  }
}

}  // namespace
