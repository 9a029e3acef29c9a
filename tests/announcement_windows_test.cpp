// The windows of the automatic announcement, at their exact bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "damper/announcements.h"
#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/sound_library.h"
#include "hostsim/world.h"
#include "plugin/module_state.h"
#include "support/linux_module.h"

namespace {

struct WindowCase {
  DamperMode mode;
  double gap;
  int modeKeyCount;
  int stopped;  // -1 when no request is made
  int played;
};

const double kBelowOne = std::nextafter(1.0, 0.0);
const double kAboveFifth = std::nextafter(0.2, 1.0);

class AnnouncementWindowTest : public testing::TestWithParam<WindowCase> {
 protected:
  hostsim::ScratchDirectory workingDirectory;
};

TEST_P(AnnouncementWindowTest, RequestsTheModesVoiceInsideItsWindowOnly) {
  const WindowCase& c = GetParam();
  hostsim::ResetWorld();
  hostsim::LoadModuleAfresh();
  hostsim::SoundLibraryOptions library;
  library.clientId = 3;
  hostsim::InstallSoundLibrary(library);
  PrepareAnnouncements();
  moduleState.mode = c.mode;
  moduleState.modeKeyCount = c.modeKeyCount;
  moduleState.lastModeKeyTime = 0.0;
  hostsim::ClearTrace();

  AnnounceModeChange(c.gap);

  std::vector<std::string> expected;
  if (c.stopped >= 0) {
    expected = {"StopMFDWave3(3, " + std::to_string(c.stopped) + ") = 1",
                "PlayMFDWaveOBSound3(3, " + std::to_string(c.played) + ", 0, 254, 0) = 1"};
  }
  std::vector<std::string> made;
  for (const hostsim::Call& call : hostsim::Trace()) {
    made.push_back(call.text);
  }
  EXPECT_EQ(made, expected) << "mode " << c.mode << ", gap " << c.gap;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AnnouncementWindowTest,
    testing::Values(
        // The driving modes: from the switch itself (and any gap below) up to 1.0 s.
        WindowCase{Rcs, 0.0, 2, 0, 1}, WindowCase{Rcs, kBelowOne, 2, 0, 1},
        WindowCase{Rcs, 1.0, 2, -1, -1}, WindowCase{Rcs, -5.0, 2, 0, 1},
        WindowCase{RudderOnly, 0.5, 3, 1, 2}, WindowCase{RudderOnly, 1.0, 3, -1, -1},
        WindowCase{RudderAndRcs, 0.5, 4, 2, 3}, WindowCase{RudderAndRcs, 1.0, 4, -1, -1},
        // Off: strictly between 0.2 s and 1.0 s.
        WindowCase{Off, 0.2, 5, -1, -1}, WindowCase{Off, kAboveFifth, 5, 3, 0},
        WindowCase{Off, kBelowOne, 5, 3, 0}, WindowCase{Off, 1.0, 5, -1, -1},
        WindowCase{Off, 0.0, 5, -1, -1},
        // Unset at the start of a session, before any chord: silent.
        WindowCase{Unset, 0.5, 1, -1, -1}));

}  // namespace
