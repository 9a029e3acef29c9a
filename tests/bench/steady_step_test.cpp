// The benchmark's floor makes exactly the host calls of the module's steady step, so that the
// two differ by nothing but the module's own work; and a steady step is the same every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "steady_step.h"
#include "support/starting_directory_log.h"

namespace {

// Every test prepares a fresh session, whose first step writes the sound log: the program runs
// in a scratch directory, and leaves the log of the directory it started in as it was.
class InScratchDirectory : public testing::Environment {
 public:
  void SetUp() override {
    startingLog_ = std::make_unique<yawkeep_test::StartingDirectoryLog>();
    workingDirectory_ = std::make_unique<hostsim::ScratchDirectory>();
  }
  void TearDown() override {
    workingDirectory_.reset();
    EXPECT_EQ(startingLog_->Change(), "");
  }

 private:
  std::unique_ptr<yawkeep_test::StartingDirectoryLog> startingLog_;
  std::unique_ptr<hostsim::ScratchDirectory> workingDirectory_;
};

testing::Environment* const inScratchDirectory =
    testing::AddGlobalTestEnvironment(new InScratchDirectory);

std::vector<std::string> TraceOf(void (*makeCalls)()) {
  hostsim::ClearTrace();
  hostsim::SetTracing(true);
  makeCalls();
  hostsim::SetTracing(false);
  std::vector<std::string> calls;
  for (const hostsim::Call& call : hostsim::Trace()) {
    calls.push_back(call.text);
  }
  return calls;
}

double nextStep = 0.0;

void ModuleStep() {
  opcPreStep(nextStep, bench::kStepLength, 0.0);
  nextStep += bench::kStepLength;
}

class SteadyStepTest : public testing::TestWithParam<DamperMode> {};

TEST_P(SteadyStepTest, FloorMakesTheModulesCalls) {
  nextStep = bench::PrepareSteadySession(GetParam());
  const std::vector<std::string> module = TraceOf(ModuleStep);
  ASSERT_GE(module.size(), 4u);
  EXPECT_EQ(TraceOf(ModuleStep), module) << "a steady step differs from the one before";
  EXPECT_EQ(TraceOf(bench::FloorFor(GetParam())), module);
}

INSTANTIATE_TEST_SUITE_P(Modes, SteadyStepTest,
                         testing::Values(Unset, Rcs, RudderOnly, RudderAndRcs, Off),
                         [](const testing::TestParamInfo<DamperMode>& info) {
                           return std::string(fly::ModeName(info.param));
                         });

// The steady slip drives the actuators in the driving modes and leaves them alone otherwise.
TEST(SteadyStepTest, DrivingModesSetTheSteadyCommand) {
  nextStep = bench::PrepareSteadySession(RudderAndRcs);
  const std::vector<std::string> calls = TraceOf(ModuleStep);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 3], "A.SetThrusterGroupLevel(5, 0.4)");
  EXPECT_EQ(calls.back(), "A.SetControlSurfaceLevel(1, -0.4)");
  nextStep = bench::PrepareSteadySession(Off);
  for (const std::string& call : TraceOf(ModuleStep)) {
    EXPECT_EQ(call.find("Level("), std::string::npos) << call;
  }
}

}  // namespace
