// The fuzzer's checks must pass what the module does and flag what it must never do.
#include "fuzz/invariants.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "damper/mode_line.h"
#include "hostsim/annotations.h"
#include "hostsim/xrsound_library.h"

namespace {

using hostsim::Actuator;
using hostsim::Call;
using hostsim::CallKind;
using hostsim::LevelCall;
using invariants::LogState;

// NaN compares false with every number, so a range test written as below the low bound or above
// the high one would let it through. The NaN case in the table of flagged levels holds the check
// to testing for finite values too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default vessel is the same "A" that CheckLevels takes as its default focus, so a case that
// names no vessel tests the levels alone and cannot trip the focus rule.
LevelCall Group(int group, double level, const std::string& vessel = "A") {
  return LevelCall{vessel, Actuator::ThrusterGroup, group, level};
}
// The 1 is the control surface's index, the same one that the release stage's trace text prints in
// SetControlSurfaceLevel(1, 0).
LevelCall Rudder(double level, const std::string& vessel = "A") {
  return LevelCall{vessel, Actuator::ControlSurface, 1, level};
}

// Puts the release stage, group 5, group 6 and the rudder at zero in that order, in front of the
// calls that drive. Without an argument the three zeroing calls are the whole list. They name
// vessel "A" even when the driven calls name another.
std::vector<LevelCall> Released(std::vector<LevelCall> driven = {}) {
  std::vector<LevelCall> levels = {Group(5, 0.0), Group(6, 0.0), Rudder(0.0)};
  levels.insert(levels.end(), driven.begin(), driven.end());
  return levels;
}

// Every message adds at least its line feed, so the result is empty exactly when there are no
// problems. Comparing it with "" therefore tests for none and prints the messages when the test
// fails, while a find looks for one message among several.
std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) {
    text += problem + "\n";
  }
  return text;
}

// Uses an empty trace and a fresh session, so what comes back can stem only from the level calls
// and the focus they are held against.
std::vector<std::string> CheckLevels(const std::vector<LevelCall>& levels,
                                     const std::string& focus = "A") {
  invariants::SoundSession session;
  return invariants::CheckStep({}, levels, focus, session);
}

// The sign of the command picks the group: a negative one fires group 5, a positive one group 6,
// and the other group is set to 0 after it. The rudder keeps the sign, so command -0.4 gives group
// 5 at 0.4, group 6 at 0 and the rudder at -0.4. Command 0 takes the order of a negative one,
// group 5 first.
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
    // The count of calls helps to find the failing row: the rows hold 0, 3, 5, 5, 5, 4, 6 and 6
    // calls in turn.
    EXPECT_EQ(Joined(CheckLevels(levels)), "") << levels.size() << " calls";
  }
}

TEST(StepCheck, FlagsLevelsThatNoModeMakes) {
  // Most rows are a passing list with one thing changed. The rudder at -1.0000001 lies just past
  // its bound, so a check with a tolerance would miss it. Group 6 first with level 0 is wrong
  // because command 0 goes to group 5 first, although both levels are harmless in themselves.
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
    // Looks for the expected words anywhere in the joined messages, because one bad list may break
    // several rules. Two fired groups, for example, are also a pattern that no mode makes.
    EXPECT_NE(Joined(CheckLevels(c.levels)).find(c.problem), std::string::npos) << c.what;
  }
}

// The level calls name vessel "A" in both of the first checks. With the focus on "B" they go to
// the wrong vessel, and with an empty focus no vessel may be called at all.
TEST(StepCheck, FlagsCallsToAVesselWithoutTheFocus) {
  EXPECT_NE(Joined(CheckLevels(Released(), "B")).find("without the focus"), std::string::npos);
  EXPECT_NE(Joined(CheckLevels(Released(), "")).find("without the focus"), std::string::npos);

  // One session can serve the three traces below, since none of them holds a sound call that would
  // change it.
  invariants::SoundSession session;
  const std::vector<Call> elsewhere = {{CallKind::Focus, "oapiGetVesselInterface(B) = B"},
                                       {CallKind::Slip, "B.GetSlipAngle() = 0.05"}};
  // Two problems are expected because each call is judged by itself: the interface look-up of B is
  // one violation and the slip reading from B another.
  EXPECT_EQ(invariants::CheckStep(elsewhere, {}, "A", session).size(), 2u);
  // A slip angle of NaN is a reading that the host may give, not a level that the module set, so
  // it must pass as long as it is read from the focus vessel.
  const std::vector<Call> here = {{CallKind::Focus, "oapiGetFocusObject() = A"},
                                  {CallKind::Focus, "oapiGetVesselInterface(A) = A"},
                                  {CallKind::Slip, "A.GetSlipAngle() = nan"}};
  EXPECT_EQ(Joined(invariants::CheckStep(here, {}, "A", session)), "");
  // The focus can be on an object that is no vessel. Asking for its interface and getting null is
  // how that is found out, so the look-up must pass although focusVessel is empty.
  const std::vector<Call> noVessel = {{CallKind::Focus, "oapiGetFocusObject() = Moon"},
                                      {CallKind::Focus, "oapiGetVesselInterface(Moon) = null"}};
  EXPECT_EQ(Joined(invariants::CheckStep(noVessel, {}, "", session)), "");
}

// The same call can be right or wrong depending on the session, so the rows vary one argument at a
// time against a session that is connected with id 3: slot 9 passes, slots 10 and -1 do not, and
// id 5 fails with a good slot.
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
    // Sets connected and clientId by their position in the struct, so fields put before them would
    // change the meaning of this line. Each case gets a new session because CheckStep records in
    // it what the calls told.
    invariants::SoundSession session{true, 3};
    const auto problems = invariants::CheckStep({{CallKind::Sound, c.call}}, {}, "A", session);
    EXPECT_EQ(problems.empty(), c.passes) << c.call << "\n" << Joined(problems);
  }
  // Ids outside 0 to 39 never pass, even when the library handed them out.
  for (const int id : {40, -1}) {
    // The session holds the same id that the call uses, so the comparison with the session's id is
    // satisfied and only the range rule can object.
    invariants::SoundSession session{true, id};
    const std::string call = "StopMFDWave3(" + std::to_string(id) + ", 0) = 1";
    EXPECT_NE(Joined(invariants::CheckStep({{CallKind::Sound, call}}, {}, "A", session))
                  .find("outside ids 0 to 39"),
              std::string::npos)
        << id;
  }
  // No wave call without a connection; the connection in the step gives the id.
  invariants::SoundSession session;
  // The default clientId is 0 and the call uses id 0, so the numbers agree. The call is flagged
  // only because connected is still false, which shows that matching ids are not enough.
  EXPECT_FALSE(
      invariants::CheckStep({{CallKind::Sound, "StopMFDWave3(0, 0) = 1"}}, {}, "A", session)
          .empty());
  // The GetMFDId answer has to take effect within the trace: the load right after it uses id 39,
  // the highest one allowed, and would be refused if the session were updated only at the end of
  // the step. The focus is empty because sound calls need no vessel.
  const std::vector<Call> connection = {
      {CallKind::Sound, "GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = 39"},
      {CallKind::Sound,
       "LoadMFDWaveOBSound3(39, 3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 0) = 1"}};
  EXPECT_EQ(Joined(invariants::CheckStep(connection, {}, "", session)), "");
  EXPECT_TRUE(session.connected);
  EXPECT_EQ(session.clientId, 39);
}

// The last two rows have the same empty list of level calls and differ in the focus. With a
// vessel, no calls mean a released mode, so nothing stays driven; without one, the step says
// nothing and the earlier vessel "A" is kept.
TEST(DrivenVessel, IsTheFocusVesselOfTheLastStepThatWentBeyondTheReleaseStage) {
  struct {
    const char* what;
    std::string before;
    std::string focusVessel;
    std::vector<LevelCall> levels;
    std::string after;
  } cases[] = {
      {"Rcs", "", "A", Released({Group(5, 0.4), Group(6, 0.0)}), "A"},
      {"RudderOnly on another vessel", "A", "B", Released({Rudder(-0.4, "B")}), "B"},
      {"RudderAndRcs", "", "A", Released({Group(6, 0.4), Group(5, 0.0), Rudder(0.4)}), "A"},
      {"the release stage alone", "A", "A", Released(), ""},
      {"a released mode without a call", "A", "B", {}, ""},
      {"no vessel with the focus", "A", "", {}, "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invariants::DrivenAfterStep(c.before, c.focusVessel, c.levels), c.after) << c.what;
  }
}

// Builds the trace text of a full release: the interface look-up, then the zeroing calls. Passing
// false for lookUp leaves out the first call, for the case where a release without its look-up
// must be flagged.
std::vector<Call> Zeroing(const std::string& vessel, bool lookUp = true) {
  std::vector<Call> calls;
  if (lookUp) {
    calls.push_back({CallKind::Focus, "oapiGetVesselInterface(" + vessel + ") = " + vessel});
  }
  // The order is part of the rule, groups 5 and 6 and then the rudder, as in Released. A level of
  // 0.0 is written as 0 in the trace, so the texts must use that form to match.
  for (const char* level : {".SetThrusterGroupLevel(5, 0)", ".SetThrusterGroupLevel(6, 0)",
                            ".SetControlSurfaceLevel(1, 0)"}) {
    calls.push_back({CallKind::Level, vessel + level});
  }
  return calls;
}

// An empty trace is right whenever the vessel left is not the one driven last. "A" then stays
// driven, because it has not been released yet; only the first row releases it and clears the
// name.
TEST(FocusChangeCheck, PassesTheReleaseOfTheVesselDrivenLastAndNothingElse) {
  struct {
    const char* what;
    std::string oldFocus;
    std::string driven;
    std::vector<Call> trace;
    std::string drivenAfter;
  } cases[] = {
      {"leaving the vessel driven last", "A", "A", Zeroing("A"), ""},
      {"leaving another vessel", "B", "A", {}, "A"},
      {"leaving a vessel with none driven", "A", "", {}, ""},
      {"leaving the object", "Moon", "A", {}, "A"},
      {"leaving none", "", "A", {}, "A"},
  };
  for (const auto& c : cases) {
    // CheckFocusChange takes driven by reference and updates it, so it gets a copy and the table
    // row keeps its starting value.
    std::string driven = c.driven;
    EXPECT_EQ(Joined(invariants::CheckFocusChange(c.trace, c.oldFocus, driven)), "") << c.what;
    EXPECT_EQ(driven, c.drivenAfter) << c.what;
  }
}

TEST(FocusChangeCheck, FlagsAReleaseOfAnyOtherVesselOrOneMissedOrOutOfOrder) {
  // Element 0 is the look-up, so swapping elements 1 and 2 puts group 6 before group 5 and leaves
  // the rest of the release as it should be.
  std::vector<Call> outOfOrder = Zeroing("A");
  std::swap(outOfOrder[1], outOfOrder[2]);
  // A complete and correct release followed by a new thrust on the same vessel. It must be
  // flagged, since the vessel would be left driven after the focus has gone.
  std::vector<Call> driving = Zeroing("A");
  driving.push_back({CallKind::Level, "A.SetThrusterGroupLevel(6, 0.4)"});
  // The expected message tells two failures apart. Calls made when no release is due get "did not
  // drive last", whereas a release that is due but absent, incomplete, out of order or followed by
  // more gets "not released".
  struct {
    const char* what;
    std::string oldFocus;
    std::string driven;
    std::vector<Call> trace;
    const char* problem;
  } cases[] = {
      {"a vessel driven before another", "B", "A", Zeroing("B"), "did not drive last"},
      {"a vessel never driven", "A", "", Zeroing("A"), "did not drive last"},
      {"a look-up of the object",
       "Moon",
       "A",
       {{CallKind::Focus, "oapiGetVesselInterface(Moon) = null"}},
       "did not drive last"},
      {"the vessel driven last, released while the focus stays on none", "", "A", Zeroing("A"),
       "did not drive last"},
      {"no release", "A", "A", {}, "not released"},
      {"another vessel zeroed", "A", "A", Zeroing("B"), "not released"},
      {"the zeroing out of order", "A", "A", outOfOrder, "not released"},
      {"the zeroing without the look-up", "A", "A", Zeroing("A", false), "not released"},
      {"a level other than zero after it", "A", "A", driving, "not released"},
  };
  for (const auto& c : cases) {
    std::string driven = c.driven;
    const std::string problems = Joined(invariants::CheckFocusChange(c.trace, c.oldFocus, driven));
    EXPECT_NE(problems.find(c.problem), std::string::npos) << c.what << "\n" << problems;
  }
}

// The calls of a session's steps, each step's calls of its own.
using Steps = std::vector<std::vector<Call>>;

// Module marks the look-ups of libraries and their routines, Sound the calls made into them. The
// texts must have the form in which the trace prints them, since that is what the checks read.
Call Module(const std::string& text) { return {CallKind::Module, text}; }
Call Sound(const std::string& text) { return {CallKind::Sound, text}; }

// The problems of a session's steps, checked in turn with one session.
std::string CheckSession(const Steps& steps) {
  // The session lives across the steps, so a connection or an engine from one step still counts in
  // the next. The steps are still checked as separate traces, which matters for rules about what
  // comes right after what.
  invariants::SoundSession session;
  std::string problems;
  for (const auto& trace : steps) {
    problems += Joined(invariants::CheckStep(trace, {}, "", session));
  }
  return problems;
}

// The shortest failed connection: the library itself is absent, so no routine is looked up. It
// opens many of the sessions below because XRSound may be asked for only after such a failure.
const std::vector<Call> kOrbiterSoundAbsent = {
    Module("GetModuleHandleA(\"OrbiterSound.dll\") = null")};

// The library and its five routines, the one named missing; GetMFDId answers 3 when all are
// there.
std::vector<Call> OrbiterSound(const std::string& missing = "") {
  // With the default argument no routine name equals missing, so all five are found. With a name,
  // only that look-up answers null and the ones after it are still made.
  std::vector<Call> calls = {Module("GetModuleHandleA(\"OrbiterSound.dll\") = OrbiterSound.dll")};
  for (const char* routine : {"LoadMFDWaveOBSound3", "PlayMFDWaveOBSound3", "StopMFDWave3",
                              "GetVersionOBSound3", "GetMFDId"}) {
    calls.push_back(Module("GetProcAddress(OrbiterSound.dll, \"" + std::string(routine) +
                           "\") = " + (routine == missing ? "null" : "found")));
  }
  // GetMFDId can be called only when the connection is complete, so a trace with a missing routine
  // ends at the look-ups. The answer 3 is the id that the wave calls in the sound tests use.
  if (missing.empty()) {
    calls.push_back(Sound("GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = 3"));
  }
  return calls;
}

// XRSound's look-up, its engine request and the engine's answer.
std::vector<Call> XRSound(const std::string& answer = "engine") {
  // The order matters to callers: one test takes element 2, the engine request, out of this list
  // to build a trace that asks twice. The answer "null" stands for a request that gave no engine.
  return {Module("GetModuleHandleA(\"XRSound.dll\") = XRSound.dll"),
          Module("GetProcAddress(XRSound.dll, \"GetModuleXRSoundEngineInstance\") = found"),
          Sound("GetModuleXRSoundEngineInstance(\"Yawkeep\") = " + answer)};
}

// The load of slot 1 answers false on purpose. A wave that fails to load is no violation, so
// sessions that start with these calls must pass all the same.
std::vector<Call> EngineLoads() {
  return {Sound("LoadWav(0, \"Sound/Yawkeep/yawkeep_off.wav\", 7) = true"),
          Sound("LoadWav(1, \"Sound/Yawkeep/yawkeep_RCS.wav\", 7) = false"),
          Sound("LoadWav(2, \"Sound/Yawkeep/yawkeep_rudderonly.wav\", 7) = true"),
          Sound("LoadWav(3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 7) = true")};
}

// Joins parts into the trace of a single step. Whether calls are joined here or given as separate
// steps changes the verdict: a failed connection followed by XRSound passes in one step and is
// flagged when split over two.
std::vector<Call> Concat(std::initializer_list<std::vector<Call>> parts) {
  std::vector<Call> calls;
  for (const auto& part : parts) {
    calls.insert(calls.end(), part.begin(), part.end());
  }
  return calls;
}

// The old slot is stopped and a new one played, unlooped and at volume 1. It plays slot 1, whose
// load answered false in EngineLoads, and passes nonetheless.
const std::vector<Call> kAnnouncement = {Sound("StopWav(0) = true"),
                                         Sound("PlayWav(1, false, 1) = true")};

TEST(SoundCheck, PassesEverySessionThatTheSoundSetUpMakes) {
  // Put after the engine request to show that other calls may follow it. The same look-up placed
  // between the connection and XRSound is flagged in the next test.
  const std::vector<Call> focusLookUp = {{CallKind::Focus, "oapiGetFocusObject() = null"}};
  struct {
    const char* what;
    Steps steps;
  } cases[] = {
      {"an engine after ERR01, then an announcement",
       {Concat({kOrbiterSoundAbsent, XRSound(), EngineLoads(), focusLookUp}), kAnnouncement}},
      {"an engine after ERR02",
       {Concat({OrbiterSound("StopMFDWave3"), XRSound(), EngineLoads()}), kAnnouncement}},
      {"a request that answers null",
       {Concat({kOrbiterSoundAbsent, XRSound("null"), focusLookUp}), focusLookUp}},
      {"no XRSound",
       {Concat({kOrbiterSoundAbsent, {Module("GetModuleHandleA(\"XRSound.dll\") = null")}})}},
      {"an XRSound without the request",
       {Concat({OrbiterSound("GetMFDId"),
                {Module("GetModuleHandleA(\"XRSound.dll\") = XRSound.dll"),
                 Module("GetProcAddress(XRSound.dll, \"GetModuleXRSoundEngineInstance\") = "
                        "null")}})}},
      {"OrbiterSound complete",
       {Concat({OrbiterSound(),
                {Sound("LoadMFDWaveOBSound3(3, 0, \"Sound/Yawkeep/yawkeep_off.wav\", 0) = 1")}}),
        {Sound("StopMFDWave3(3, 0) = 1"), Sound("PlayMFDWaveOBSound3(3, 1, 0, 254, 0) = 1")}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSession(c.steps), "") << c.what;
  }
}

TEST(SoundCheck, FlagsXRSoundAskedOutOfTurnOrCalledWrongly) {
  // A first step that passes by itself and leaves the session with an engine, so that the rows
  // built on it are flagged for the call that follows.
  const std::vector<Call> engineSession = Concat({kOrbiterSoundAbsent, XRSound(), EngineLoads()});
  const Call focusLookUp = {CallKind::Focus, "oapiGetFocusObject() = null"};
  // Some rows break more than one rule, and problem names the one that must be reported. In the
  // last row the session has made an OrbiterSound wave call before the engine speaks, so the two
  // ways of speaking collide even though a new connection attempt lies between them.
  struct {
    const char* what;
    Steps steps;
    const char* problem;
  } cases[] = {
      {"XRSound looked up beside a complete OrbiterSound",
       {Concat({OrbiterSound(), XRSound()})},
       "found all five routines"},
      {"XRSound looked up beside a complete OrbiterSound in a later step",
       {OrbiterSound(), {Module("GetModuleHandleA(\"XRSound.dll\") = null")}},
       "found all five routines"},
      {"XRSound looked up before the connection",
       {Concat({XRSound(), kOrbiterSoundAbsent})},
       "other than right after a failed connection"},
      {"XRSound looked up in a step after the failed connection",
       {kOrbiterSoundAbsent, XRSound()},
       "other than right after a failed connection"},
      {"another call between the connection and the engine request",
       {Concat({kOrbiterSoundAbsent, {focusLookUp}, XRSound()})},
       "other than right after a failed connection"},
      {"the engine asked for twice in a row",
       {Concat({kOrbiterSoundAbsent, {XRSound()[2]}, {XRSound()[2]}})},
       "a second XRSound engine request"},
      {"the engine asked for in a second connection of the session",
       {engineSession, Concat({kOrbiterSoundAbsent, XRSound()})},
       "a second XRSound engine request"},
      {"an engine call after a request that answered null",
       {Concat({kOrbiterSoundAbsent, XRSound("null")}), kAnnouncement},
       "without an XRSound engine"},
      {"an engine call in a session that asked for none",
       {kAnnouncement},
       "without an XRSound engine"},
      {"a load of another playback type",
       {Concat({kOrbiterSoundAbsent,
                XRSound(),
                {Sound("LoadWav(0, \"Sound/Yawkeep/yawkeep_off.wav\", 1) = true")}})},
       "other than LoadWav as type 7"},
      {"a looped play",
       {engineSession, {Sound("PlayWav(1, true, 1) = true")}},
       "PlayWav unlooped at volume 1"},
      {"a play at another volume",
       {engineSession, {Sound("PlayWav(1, false, 0.5) = true")}},
       "PlayWav unlooped at volume 1"},
      {"a play of slot 4",
       {engineSession, {Sound("PlayWav(4, false, 1) = true")}},
       "outside slots 0 to 3"},
      {"a stop of slot -1", {engineSession, {Sound("StopWav(-1) = true")}}, "outside slots 0 to 3"},
      {"a load of slot 10",
       {Concat({kOrbiterSoundAbsent,
                XRSound(),
                {Sound("LoadWav(10, \"Sound/Yawkeep/yawkeep_off.wav\", 7) = true")}})},
       "outside slots 0 to 3"},
      {"an OrbiterSound wave call in an engine's session",
       {engineSession, {Sound("StopMFDWave3(3, 0) = 1")}},
       "OrbiterSound wave call in a session with an XRSound engine"},
      {"an engine call in a session that spoke through OrbiterSound",
       {Concat({OrbiterSound(), {Sound("StopMFDWave3(3, 0) = 1")}}),
        Concat({kOrbiterSoundAbsent, XRSound(), kAnnouncement})},
       "made OrbiterSound wave calls"},
  };
  for (const auto& c : cases) {
    const std::string problems = CheckSession(c.steps);
    EXPECT_NE(problems.find(c.problem), std::string::npos) << c.what << "\n" << problems;
  }
}

// The world's own record of a call on an engine that XRSound destroyed reaches the checks.
TEST(FaultCheck, FlagsEveryFaultTheWorldRecorded) {
  hostsim::ResetWorld();
  hostsim::InstallXRSound({});
  const int engine = hostsim::RequestXRSoundEngine("Yawkeep");
  hostsim::ClearTrace();
  // A play on a live engine comes first, to show that the same call records no fault until the
  // session's end has destroyed the engine.
  hostsim::XRSoundPlayWav(engine, 1, false, 1.0f);
  EXPECT_EQ(Joined(invariants::CheckFaults(hostsim::Faults())), "");

  // The number in engine outlives the engine it stood for, so the next play goes to one that no
  // longer exists.
  hostsim::EndXRSoundSession();
  hostsim::XRSoundPlayWav(engine, 1, false, 1.0f);
  // This call takes its engine from a new request instead of the old number, and it is still
  // expected as a fault of its own.
  hostsim::XRSoundOtherMethod(hostsim::RequestXRSoundEngine("Yawkeep"), "IsWavPlaying(1)");
  const auto problems = invariants::CheckFaults(hostsim::Faults());
  // Must stop the test when the count is wrong, since the lines below index the first two
  // messages. The joined text then shows what was reported instead.
  ASSERT_EQ(problems.size(), 2u) << Joined(problems);
  EXPECT_NE(problems[0].find("PlayWav(1, false, 1) on an XRSound engine that its session's end"),
            std::string::npos);
  EXPECT_NE(problems[1].find("IsWavPlaying(1)"), std::string::npos);
  // The simulated world is shared by the tests of this program, so XRSound is taken out again
  // before the next test runs.
  hostsim::RemoveXRSound();
  hostsim::ResetWorld();
}

Call Line(const std::string& text) { return {CallKind::Annotation, text}; }

// The look-ups of a session's first line, the first `found` of them answered.
std::vector<Call> LookUps(int found) {
  // The names stand in the host's order, which CheckModeLine demands of the look-ups. A name moved
  // here would make the passing sessions fail.
  const char* names[] = {"oapiCreateAnnotation",  "oapiAnnotationSetText",   "oapiAnnotationSetPos",
                         "oapiAnnotationSetSize", "oapiAnnotationSetColour", "oapiDelAnnotation"};
  std::vector<Call> calls = {Line("GetModuleHandleA(NULL) = Orbiter.exe")};
  // Runs one past the answered look-ups, so that the first missing function appears with null and
  // nothing follows it. LookUps(3) gives the module, three found and one null, five calls in all;
  // LookUps(6) stops at the sixth name and has no null.
  for (int i = 0; i < 6 && i <= found; ++i) {
    calls.push_back(Line(std::string("GetProcAddress(Orbiter.exe, ") + names[i] +
                         ") = " + (i < found ? "found" : "null")));
  }
  return calls;
}

// Takes the calls by value and returns the longer list, so a shared beginning can be extended
// differently by several cases.
std::vector<Call> Then(std::vector<Call> calls, const std::vector<std::string>& more) {
  for (const std::string& text : more) {
    calls.push_back(Line(text));
  }
  return calls;
}

// Has no answer at its end, so that a test can add " = note1" or " = null". The three numbers are
// green, the colour in which the line must be created.
const char* kCreate = "oapiCreateAnnotation(false, 0.8, (0.25, 0.9, 0.35))";

// The calls of the line's steps in one session, checked in turn against an empty window: the
// checks of the calls alone.
std::string CheckLineSession(const Steps& steps) {
  // CheckModeLine also reads the annotations that the simulated host holds, so one left by an
  // earlier test would be reported here. With none alive, a host that shows no line and an empty
  // mode, the window has nothing to object to.
  hostsim::ResetWorld();
  invariants::LineSession session;
  std::string problems;
  for (const auto& trace : steps) {
    problems += Joined(invariants::CheckModeLine(trace, session, false, ""));
  }
  return problems;
}

TEST(ModeLineCheck, PassesTheCallsOfEveryHost) {
  // Covers a host that shows the line, one whose create answers null, and two that lack a
  // function, the first or the fourth. After a refusal the session goes on without annotation
  // calls, which the empty second steps stand for.
  const Steps hosts[] = {
      {Then(LookUps(6),
            {std::string(kCreate) + " = note1", "oapiAnnotationSetPos(note1, 0.4, 0.91, 0.6, 0.95)",
             "oapiAnnotationSetText(note1, \"Yawkeep: RCS\")"}),
       {},
       {Line("oapiAnnotationSetText(note1, \"\")")}},
      {Then(LookUps(6), {std::string(kCreate) + " = null"}), {}},
      {LookUps(0), {}},
      {LookUps(3), {}},
  };
  for (const Steps& steps : hosts) {
    // Labels a failure with the last call of the first step, which is where the four hosts differ.
    // The first step of a new row must therefore hold at least one call.
    EXPECT_EQ(CheckLineSession(steps), "") << steps.front().back().text;
  }
}

TEST(ModeLineCheck, FlagsWhatNoSessionOfTheLineMakes) {
  // The session's earlier outcome decides the message for a repeated look-up. After a missing
  // function the refusal is reported, as in the first row; after six found functions the second
  // look-up itself is, as in the second.
  const struct {
    const char* what;
    Steps steps;
    const char* problem;
  } cases[] = {
      {"a second look-up", {LookUps(0), LookUps(0)}, "after its host refused it"},
      {"the host looked up on every step",
       {Then(LookUps(6), {std::string(kCreate) + " = note1"}),
        {Line("GetModuleHandleA(NULL) = Orbiter.exe")}},
       "the host's module looked up twice"},
      {"a create after a null",
       {Then(LookUps(6), {std::string(kCreate) + " = null"}),
        {Line(std::string(kCreate) + " = note1")}},
       "after its host refused it"},
      {"a create before the look-ups",
       {{Line(std::string(kCreate) + " = note1")}},
       "a create before all six were found"},
      {"the functions out of order",
       {{Line("GetModuleHandleA(NULL) = Orbiter.exe"),
         Line("GetProcAddress(Orbiter.exe, oapiAnnotationSetText) = found")}},
       "a look-up out of the host's order"},
      {"a text on another session's annotation",
       {{Line("oapiAnnotationSetText(note1, \"Yawkeep: RCS\")")}},
       "on no annotation of this session's"},
  };
  for (const auto& c : cases) {
    // The session is run a second time only to print its problems on failure. That gives the same
    // result, because CheckLineSession resets the world and starts a new session on each run.
    EXPECT_NE(CheckLineSession(c.steps).find(c.problem), std::string::npos)
        << c.what << "\n"
        << CheckLineSession(c.steps);
  }
}

// What the window shows, against the mode: the host's own record of its annotations.
TEST(ModeLineCheck, FlagsAWindowThatShowsOtherThanTheMode) {
  hostsim::ResetWorld();
  invariants::LineSession session;
  // Writes to the simulated host directly and passes an empty trace to the check, so the session
  // knows of no annotation and the verdict rests on what the window shows.
  void* note = hostsim::CreateAnnotation(false, 0.8, kModeLineColour.data);
  hostsim::AnnotationSetText(note, "Yawkeep: rudder only");
  EXPECT_EQ(Joined(invariants::CheckModeLine({}, session, true, "Yawkeep: rudder only")), "");
  EXPECT_NE(Joined(invariants::CheckModeLine({}, session, true, "Yawkeep: rudder and RCS"))
                .find("the window shows \"Yawkeep: rudder only\""),
            std::string::npos);
  // The text that just passed is wrong on a host that cannot show a line: there the window must be
  // empty whatever modeText says, so the message gives the mode as "".
  EXPECT_NE(Joined(invariants::CheckModeLine({}, session, false, "Yawkeep: rudder only"))
                .find("where the mode is \"\""),
            std::string::npos);
  // A second annotation without any text is enough to break the rule of at most one alive, as the
  // count does not depend on what is shown.
  hostsim::CreateAnnotation(false, 0.8, kModeLineColour.data);
  EXPECT_NE(Joined(invariants::CheckModeLine({}, session, true, "")).find("2 annotations alive"),
            std::string::npos);
  hostsim::ResetWorld();
}

// The line's calls as the trace prints them: the session's look-ups and its create, its texts
// and its two colours.
std::vector<Call> Created(const std::vector<std::string>& more = {}) {
  // Leaves a line that is green and shows nothing. The calls in more belong to the same step as
  // the create, so a colour given there must have its text there too.
  return Then(Then(LookUps(6), {std::string(kCreate) + " = note1",
                                "oapiAnnotationSetPos(note1, 0.4, 0.91, 0.6, 0.95)"}),
              more);
}
std::string Text(const std::string& text) {
  return "oapiAnnotationSetText(note1, \"" + text + "\")";
}
// The colours are spelled as the trace prints them, so 1.0 is 1 and 0.0 is 0. The green is the
// same triple as in kCreate.
const std::string kToAmber = "oapiAnnotationSetColour(note1, (1, 0.7, 0))";
const std::string kToGreen = "oapiAnnotationSetColour(note1, (0.25, 0.9, 0.35))";

// Every text in its colour, the colour set first wherever the text's differs from the line's,
// and nothing set where the text stays.
TEST(ModeLineCheck, PassesEveryTextInItsColour) {
  // Follows one line through its colours: created green, amber for the first swinging text, and no
  // colour call while the next two texts swing as well. It goes back to green for a plain text and
  // also for the empty one, which counts as a text that does not swing.
  const Steps steps = {
      Created({kToAmber, Text("Yawkeep: RCS, swinging")}),
      {},
      {Line(Text("Yawkeep: rudder only, swinging"))},
      {Line(Text("Yawkeep: rudder and RCS, swinging"))},
      {Line(kToGreen), Line(Text("Yawkeep: rudder and RCS"))},
      {Line(Text("Yawkeep: rudder only"))},
      {Line(kToAmber), Line(Text("Yawkeep: rudder only, swinging"))},
      {Line(kToGreen), Line(Text(""))},
      {Line(Text("Yawkeep: RCS"))},
  };
  EXPECT_EQ(CheckLineSession(steps), "");
}

TEST(ModeLineCheck, FlagsATextOrAColourThatTheLineMustNotHave) {
  // A colour and its text must stand next to each other within one step. A colour that ends the
  // step is reported as having no text after it, and one followed by another call as not having
  // its text right after it. Setting green on a new line, or "" on a line without a text, repeats
  // what the line already has and is flagged as well.
  const struct {
    const char* what;
    Steps steps;
    const char* problem;
  } cases[] = {
      {"a text of none of the modes",
       {Created({Text("Yawkeep: RCS swinging")})},
       "a text that is none of the line's seven"},
      {"swinging without a mode",
       {Created({kToAmber, Text(", swinging")})},
       "a text that is none of the line's seven"},
      {"a colour of neither",
       {Created({"oapiAnnotationSetColour(note1, (1, 0, 0))", Text("Yawkeep: RCS, swinging")})},
       "a colour that is neither green nor amber"},
      {"a line created amber",
       {Then(LookUps(6), {"oapiCreateAnnotation(false, 0.8, (1, 0.7, 0)) = note1"})},
       "a line created other than green"},
      {"a swinging text in green",
       {Created({Text("Yawkeep: RCS, swinging")})},
       "while the line is green, where its colour is amber"},
      {"a text in amber after swinging",
       {Created({kToAmber, Text("Yawkeep: RCS, swinging")}), {Line(Text("Yawkeep: RCS"))}},
       "while the line is amber, where its colour is green"},
      {"nothing in amber",
       {Created({kToAmber, Text("Yawkeep: RCS, swinging")}), {Line(Text(""))}},
       "where its colour is green"},
      {"the colour after its text",
       {Created({Text("Yawkeep: RCS, swinging"), kToAmber})},
       "a colour set, and no text after it"},
      {"a colour with no text",
       {Created({Text("Yawkeep: RCS")}), {Line(kToAmber)}},
       "a colour set, and no text after it"},
      {"a colour and something else before its text",
       {Created({kToAmber, "oapiAnnotationSetSize(note1, 0.8)", Text("Yawkeep: RCS, swinging")})},
       "a colour set without the text right after it"},
      {"the colour the line has",
       {Created({kToGreen, Text("Yawkeep: RCS")})},
       "a colour set that the line has already"},
      {"a text the line shows",
       {Created({Text("Yawkeep: RCS")}), {Line(Text("Yawkeep: RCS"))}},
       "a text set that the line shows already"},
      {"nothing set on a line that shows nothing",
       {Created({Text("")})},
       "a text set that the line shows already"},
      {"a colour on a host without the functions",
       {LookUps(4), {Line(kToAmber)}},
       "after its host refused it"},
      {"a colour on a console host",
       {Then(LookUps(6), {std::string(kCreate) + " = null"}),
        {Line("oapiAnnotationSetColour(null, (1, 0.7, 0))")}},
       "after its host refused it"},
      {"a colour on no annotation", {{Line(kToAmber)}}, "on no annotation of this session's"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(CheckLineSession(c.steps).find(c.problem), std::string::npos)
        << c.what << "\n"
        << CheckLineSession(c.steps);
  }
}

// What the window shows after an event, text and colour, against the mode: the host's own
// record of its annotations.
TEST(ModeLineCheck, FlagsAWindowInAColourOtherThanItsTextsOrAmberOutsideADampingMode) {
  // These are the values given to the simulated host, equal to the triples in kToGreen and
  // kToAmber. The message names the two colours by word and prints any other as its numbers, as
  // the last row expects.
  const hostsim::Rgb green = {0.25, 0.9, 0.35};
  const hostsim::Rgb amber = {1.0, 0.7, 0.0};
  const struct {
    const char* shown;
    hostsim::Rgb colour;
    const char* mode;
    const char* problem;  // empty when the window is as it must be
  } cases[] = {
      {"Yawkeep: RCS, swinging", amber, "Yawkeep: RCS", ""},
      {"Yawkeep: rudder and RCS, swinging", amber, "Yawkeep: rudder and RCS", ""},
      {"Yawkeep: rudder only", green, "Yawkeep: rudder only", ""},
      {"", green, "", ""},
      {"Yawkeep: RCS, swinging", amber, "Yawkeep: rudder only",
       "the window shows \"Yawkeep: RCS, swinging\" where the mode is \"Yawkeep: rudder only\""},
      {"Yawkeep: RCS, swinging", green, "Yawkeep: RCS",
       "the window shows \"Yawkeep: RCS, swinging\" in green, where its colour is amber"},
      {"Yawkeep: RCS", amber, "Yawkeep: RCS",
       "the window shows \"Yawkeep: RCS\" in amber, where its colour is green"},
      {"", amber, "", "the window shows amber outside a damping mode"},
      {", swinging", amber, "", "the window shows \", swinging\" where the mode is \"\""},
      {"Yawkeep: RCS", {1.0, 0.0, 0.0}, "Yawkeep: RCS", "in (1, 0, 0), where its colour is green"},
  };
  for (const auto& c : cases) {
    // Each row needs an empty host, since the annotation of the row before would otherwise count
    // as a second one alive.
    hostsim::ResetWorld();
    invariants::LineSession session;
    // The line starts green and then takes the row's colour and text by direct calls to the host.
    // The trace passed to the check is empty, so the rules about the order of calls stay out of
    // it.
    void* note = hostsim::CreateAnnotation(false, 0.8, green.data());
    hostsim::AnnotationSetColour(note, c.colour.data());
    hostsim::AnnotationSetText(note, c.shown);
    const std::string problems = Joined(invariants::CheckModeLine({}, session, true, c.mode));
    // An empty problem marks a row whose window is right. It needs its own branch because a search
    // for an empty string succeeds in any text and would prove nothing.
    if (*c.problem == '\0') {
      EXPECT_EQ(problems, "") << c.shown;
    } else {
      EXPECT_NE(problems.find(c.problem), std::string::npos) << c.shown << "\n" << problems;
    }
  }
  hostsim::ResetWorld();
}

// The header ends with a blank line, and the first entry follows it directly. A new file with one
// entry is thus this text, the entry and a closing carriage return and line feed.
const std::string kHeader = "Orbiter Sound Log Started\r\n*****************************\r\n\r\n";

// Leaves stat at its defaults, so it is equal in all states built here and a verdict can come only
// from the kind and the bytes.
LogState Log(LogState::Kind kind, const std::string& bytes = "") {
  LogState state;
  state.kind = kind;
  state.bytes = bytes;
  return state;
}
LogState File(const std::string& bytes) { return Log(LogState::File, bytes); }
// Has no bytes, just like File(""), and differs from it in kind alone. The difference counts: an
// entry that creates the file needs the header before it, while one added to an existing empty
// file does not.
const LogState kMissing = Log(LogState::Missing);
const LogState kDirectory = Log(LogState::Directory);

TEST(LogCheck, PassesAnEntryAppendedAfterWhatWasThere) {
  EXPECT_EQ(Joined(invariants::CheckLog(kMissing, File(kHeader + "ERR01= x\r\n"), "ERR01= x")), "");
  // An empty entry is not the same as no entry. With "" the file must grow by a bare line end,
  // here from "other\r\n" to "other\r\n\r\n"; with nullopt it must not change, even if its last
  // line has no line end.
  EXPECT_EQ(Joined(invariants::CheckLog(File("other\r\n"), File("other\r\n\r\n"), "")), "");
  EXPECT_EQ(Joined(invariants::CheckLog(File("partial"), File("partial"), std::nullopt)), "");
  // An entry cannot be written where a directory has the log's name. The check accepts that the
  // entry is lost, as long as the directory stays.
  EXPECT_EQ(Joined(invariants::CheckLog(kDirectory, kDirectory, "ERR01= x")), "");
  EXPECT_EQ(Joined(invariants::CheckLog(kMissing, kMissing, std::nullopt)), "");
}

TEST(LogCheck, FlagsALogThatLostBytesOrGotOtherThanItsEntry) {
  // Several rows differ from a right result by a few bytes. "The entry missing" expects an empty
  // entry and finds the file unchanged, so just the two bytes of a line end are absent, and "a
  // bare line feed" lacks only the carriage return.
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
    // Asks for some problem without naming its words, so the messages of CheckLog can be reworded
    // without changing this test.
    EXPECT_FALSE(invariants::CheckLog(c.before, c.after, c.entry).empty()) << c.what;
  }
}

}  // namespace
