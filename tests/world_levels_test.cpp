// The stand-in world keeps the last level that the module set on each actuator, so that a model
// vessel can respond to it with the trace switched off.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "support/starting_directory_log.h"

namespace {

class WorldLevelsTest : public testing::Test {
 protected:
  void SetUp() override {
    hostsim::LoadModuleAfresh();
    hostsim::ResetWorld();
    hostsim::SetFocus("A");
  }
  void TearDown() override {
    hostsim::SetTracing(true);
    EXPECT_EQ(startingLog.Change(), "");
  }

  // Taken before the scratch directory becomes the working directory.
  const yawkeep_test::StartingDirectoryLog startingLog;
  // The first step of a session writes the sound log.
  hostsim::ScratchDirectory workingDirectory;
};

// Holds the mode chord for one step at simt, then lets it go.
void PressModeChord(double simt) {
  hostsim::SetKeyDown(0xA3, true);
  hostsim::SetKeyDown(0x7A, true);
  opcPreStep(simt, 0.1, 0.0);
  hostsim::ReleaseAllKeys();
}

TEST_F(WorldLevelsTest, NoneBeforeTheModuleSetsOne) {
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), std::nullopt);
  EXPECT_EQ(hostsim::ControlSurfaceLevel("A", 1), std::nullopt);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("nobody", 5), std::nullopt);
}

TEST_F(WorldLevelsTest, KeepsTheLastLevelsWithTheTraceOff) {
  hostsim::SetTracing(false);
  hostsim::SetSlip("A", 0.05);
  opcPreStep(0.1, 0.1, 0.0);
  // Three presses: Rcs, RudderOnly, RudderAndRcs. A steady slip of 0.05 gives a command of -0.4.
  PressModeChord(0.5);
  PressModeChord(1.0);
  PressModeChord(1.5);
  opcPreStep(1.6, 0.1, 0.0);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.4);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 6), 0.0);
  EXPECT_EQ(hostsim::ControlSurfaceLevel("A", 1), -0.4);
  EXPECT_TRUE(hostsim::Trace().empty());

  // The slip changes sign: group 6 takes over and the rudder follows the sign.
  hostsim::SetSlip("A", -0.05);
  opcPreStep(1.7, 0.1, 0.0);
  opcPreStep(1.8, 0.1, 0.0);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.0);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 6), 0.4);
  EXPECT_EQ(hostsim::ControlSurfaceLevel("A", 1), 0.4);
  EXPECT_TRUE(std::filesystem::exists(workingDirectory.path() / "OrbiterSound_Log.txt"));
}

TEST_F(WorldLevelsTest, GroupsAndSurfacesAreKeptApart) {
  hostsim::SetSlip("A", 0.05);
  opcPreStep(0.1, 0.1, 0.0);
  PressModeChord(0.5);
  PressModeChord(1.0);
  opcPreStep(1.1, 0.1, 0.0);
  // RudderOnly sets surface 1 to -0.4; thruster group 1 was never set.
  EXPECT_EQ(hostsim::ControlSurfaceLevel("A", 1), -0.4);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 1), std::nullopt);
  EXPECT_EQ(hostsim::ThrusterGroupLevel("A", 5), 0.0);
}

}  // namespace
