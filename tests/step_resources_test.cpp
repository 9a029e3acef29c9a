// A step after the first of a simulation session allocates no memory and opens no file: the
// module does its per-step work in place, whatever the mode, the keys and the focus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "hostsim/xrsound_library.h"
#include "plugin/callbacks.h"
#include "support/resource_watch.h"
#include "support/starting_directory_log.h"

namespace {

using yawkeep_test::ResourceCounts;
using yawkeep_test::ResourceWatch;

constexpr int kRightControl = 0xA3;
constexpr int kF11 = 0x7A;
constexpr int kF12 = 0x7B;
constexpr double kStep = 1.0 / 60;

// The watch itself sees what it is meant to see, so that a count of zero below means something.
TEST(ResourceWatchTest, SeesAllocationsAndFileOpens) {
  const std::string path = testing::TempDir() + "resource_watch_probe.txt";
  ResourceWatch watch;
  std::vector<int> numbers(100);
  std::ofstream(path) << numbers.size();
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const ResourceCounts counts = watch.Stop();
  std::remove(path.c_str());
  EXPECT_GE(counts.allocations, 1);
  EXPECT_EQ(counts.fileOpens, 2);
}

TEST(ResourceWatchTest, CountsNothingWhenStopped) {
  ResourceWatch watch;
  const ResourceCounts counts = watch.Stop();
  std::vector<int> numbers(100);
  EXPECT_EQ(counts.allocations, 0);
  EXPECT_EQ(counts.fileOpens, 0);
  EXPECT_EQ(watch.Stop().allocations, 0);
}

// What the host does around the steps of one simulation session: a step is a simulation time,
// the slip the vessel reports, the keys held and who has the focus.
struct HostStep {
  double simt;
  double slip;
  std::vector<int> keys;
  const char* focus;
};

std::vector<HostStep> BusySession(double start) {
  std::vector<HostStep> steps;
  for (int i = 1; i <= 900; ++i) {  // 15 s at 60 steps a second
    const double simt = start + i * kStep;
    HostStep step{simt, 0.1 * std::sin(1.5 * simt), {}, "A"};
    // The mode chord every second, through every mode and round again; the announce chord
    // between; the focus on an object that is no vessel, and on nothing, for a while.
    if (i % 60 == 0) {
      step.keys = {kRightControl, kF11};
    } else if (i % 60 == 30) {
      step.keys = {kRightControl, kF12};
    } else if (i % 60 == 45) {
      step.keys = {kF11};
    }
    if (i > 400 && i <= 420) {
      step.focus = "beacon";
    } else if (i > 420 && i <= 440) {
      step.focus = "";
    } else if (i > 600 && i <= 700) {
      step.focus = "B";
    }
    steps.push_back(step);
  }
  return steps;
}

// Sets up the world for the step outside the watch, then runs the step under it.
void RunWatched(const HostStep& step, ResourceCounts& total) {
  hostsim::ReleaseAllKeys();
  for (int key : step.keys) {
    hostsim::SetKeyDown(key, true);
  }
  hostsim::SetFocus(step.focus);
  if (*step.focus != '\0') {
    hostsim::SetSlip(step.focus, step.slip);
  }
  ResourceWatch watch;
  opcPreStep(step.simt, kStep, 0.0);
  const ResourceCounts counts = watch.Stop();
  total.allocations += counts.allocations;
  total.fileOpens += counts.fileOpens;
}

// The sound add-on in the process: none, or XRSound, whose engine the module then calls on
// every announcement.
enum class SoundAddOn { None, XRSound };

class StepResourcesTest : public testing::TestWithParam<SoundAddOn> {};

TEST_P(StepResourcesTest, NoStepAfterTheFirstOfASessionAllocatesOrOpensAFile) {
  const yawkeep_test::StartingDirectoryLog startingLog;
  // Each session's first step logs its connection attempt in the working directory.
  const hostsim::ScratchDirectory workingDirectory;
  hostsim::LoadModuleAfresh();
  hostsim::ResetWorld();
  // The trace is the stand-in host's and allocates; the module's steps are what is watched.
  hostsim::SetTracing(false);
  hostsim::AddVessel("A");
  hostsim::AddVessel("B");
  hostsim::AddObject("beacon");
  hostsim::SetFocus("A");
  if (GetParam() == SoundAddOn::XRSound) {
    hostsim::InstallXRSound(hostsim::XRSoundOptions{});
  }
  InitModule(nullptr);

  for (double sessionStart : {0.0, 1000.0}) {
    SCOPED_TRACE(sessionStart);
    // The first step of a simulation session sets up the announcements and is not watched.
    opcPreStep(sessionStart, kStep, 0.0);
    ResourceCounts total;
    for (const HostStep& step : BusySession(sessionStart)) {
      RunWatched(step, total);
    }
    EXPECT_EQ(total.allocations, 0);
    EXPECT_EQ(total.fileOpens, 0);
    // XRSound ends its session, destroying its engines, before the module's callback.
    hostsim::EndXRSoundSession();
    opcCloseRenderViewport();
    hostsim::SetFocus("A");
  }
  EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
  hostsim::RemoveXRSound();
  EXPECT_TRUE(std::filesystem::exists(workingDirectory.path() / "OrbiterSound_Log.txt"));
  EXPECT_EQ(startingLog.Change(), "");
  hostsim::SetTracing(true);
}

INSTANTIATE_TEST_SUITE_P(SoundAddOns, StepResourcesTest,
                         testing::Values(SoundAddOn::None, SoundAddOn::XRSound),
                         [](const testing::TestParamInfo<SoundAddOn>& info) {
                           return info.param == SoundAddOn::None ? "None" : "XRSound";
                         });

}  // namespace
