// The fuzzer's host plays its events as the simulator would: opcFocusChanged between steps when
// the focus moves, several times between two steps while paused, and the XRSound add-on that the
// events ask for in place as a session starts.
#include "fuzz/host_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/host_events.h"
#include "hostsim/world.h"

namespace {

using host_events::Writer;

constexpr int kFocusA = 2;
constexpr int kFocusB = 3;
constexpr int kFocusC = 4;
constexpr std::uint8_t kModeChord = 0x03;  // Right Ctrl and F11

class HostRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_run::MakeScratchDirectory(); }

  static std::string Run(const Writer& input) {
    const std::string& bytes = input.bytes();
    std::string problems;
    for (const std::string& problem :
         host_run::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
      problems += problem + "\n";
    }
    return problems;
  }

  // Whether the last event's calls hold that trace line.
  static bool LastEventCalled(const std::string& text) {
    const auto& trace = hostsim::Trace();
    return std::any_of(trace.begin(), trace.end(),
                       [&text](const hostsim::Call& call) { return call.text == text; });
  }
};

// Vessel A driven in Rcs with a command of -0.4, its mode chord released.
Writer DrivingA() {
  Writer input;
  input.Focus(kFocusA);
  input.Slip(0, 0.05, false);
  input.Step(0.1);
  input.Keys(kModeChord);
  input.Step(0.5);
  input.Keys(0);
  return input;
}

TEST_F(HostRunTest, AFocusMoveBetweenStepsReleasesTheVesselLeftBehind) {
  Writer stays = DrivingA();
  stays.Step(0.6);
  ASSERT_EQ(Run(stays), "");
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.4);

  Writer moves = DrivingA();
  moves.Focus(kFocusB);
  moves.Step(0.6);
  ASSERT_EQ(Run(moves), "");
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.0);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("B", 5), 0.0);
}

// While paused the host tells every move at once. A, released as the focus first leaves it, is
// left alone as the focus comes back and leaves it again.
TEST_F(HostRunTest, FocusMovesWhilePausedReleaseTheVesselLeftBehindOnce) {
  Writer input = DrivingA();
  input.Switch(kFocusB);
  ASSERT_EQ(Run(input), "");
  EXPECT_TRUE(LastEventCalled("A.SetThrusterGroupLevel(5, 0)"));
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.0);

  input.Switch(kFocusA);
  input.Switch(kFocusC);
  EXPECT_EQ(Run(input), "");
  // The next step tells no move again.
  input.Slip(2, 0.05, false);
  input.Step(0.6);
  ASSERT_EQ(Run(input), "");
  EXPECT_FALSE(LastEventCalled("A.SetThrusterGroupLevel(5, 0)"));
  EXPECT_EQ(hostsim::ThrusterGroupLevel("C", 5), 0.4);
}

// The host reuses memory: a vessel of the next session may have the handle of the one that the
// last session drove. The move off that handle before the first step touches nothing.
TEST_F(HostRunTest, ANewSessionReleasesNothingOfTheSessionBefore) {
  Writer input = DrivingA();
  input.Close();
  input.Switch(kFocusA);
  input.Switch(kFocusB);
  EXPECT_EQ(Run(input), "");
}

TEST_F(HostRunTest, EachXRSoundKindIsTheAddOnOfTheSessionsFirstStep) {
  struct {
    int kind;
    std::string call;
  } cases[] = {
      {host_events::kXRSoundAbsent, "GetModuleHandleA(\"XRSound.dll\") = null"},
      {host_events::kXRSoundEngine, "GetModuleXRSoundEngineInstance(\"Yawkeep\") = engine"},
      {host_events::kXRSoundWithoutRequest,
       "GetProcAddress(XRSound.dll, \"GetModuleXRSoundEngineInstance\") = null"},
      {host_events::kXRSoundNull, "GetModuleXRSoundEngineInstance(\"Yawkeep\") = null"},
      {host_events::kXRSoundUnreadable, "LoadWav(0, \"Sound/Yawkeep/yawkeep_off.wav\", 7) = false"},
      {host_events::kXRSoundUnreadable + 3,
       "LoadWav(3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 7) = false"},
  };
  for (const auto& c : cases) {
    Writer input;
    input.XRSound(c.kind);
    input.Step(0.1);
    EXPECT_EQ(Run(input), "") << c.kind;
    EXPECT_TRUE(LastEventCalled(c.call)) << c.kind << ": " << c.call;
  }
}

// XRSound does not vanish under a session that holds its engine: the event's add-on waits for
// the next session.
TEST_F(HostRunTest, XRSoundChangesOnlyAsTheNextSessionStarts) {
  Writer input;
  input.XRSound(host_events::kXRSoundEngine);
  input.Focus(kFocusA);
  input.Slip(0, 0.05, false);
  input.Step(0.1);
  input.XRSound(host_events::kXRSoundAbsent);
  input.Keys(kModeChord);
  input.Step(0.5);
  ASSERT_EQ(Run(input), "");
  EXPECT_TRUE(LastEventCalled("PlayWav(1, false, 1) = true"));

  input.Keys(0);
  input.Close();
  input.Step(0.1);
  ASSERT_EQ(Run(input), "");
  EXPECT_TRUE(LastEventCalled("GetModuleHandleA(\"XRSound.dll\") = null"));
}

}  // namespace
