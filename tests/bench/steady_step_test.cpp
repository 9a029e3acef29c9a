// The benchmark's floor makes exactly the host calls of the module's steady step, so that the
// two differ by nothing but the module's own work; and a steady step is the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "steady_step.h"
#include "trace_of.h"

namespace bench {

// Names the flight where a test fails.
void PrintTo(const SteadyFlight& flight, std::ostream* out) { *out << flight.name; }

}  // namespace bench

// Each test runs in a scratch directory of its own: the first step of every session logs its
// connection attempt in the working directory.
namespace {

using bench_test::TraceOf;

double nextStep = 0.0;

void ModuleStep() {
  opcPreStep(nextStep, bench::kStepLength, 0.0);
  nextStep += bench::kStepLength;
}

class SteadyStepTest : public testing::TestWithParam<bench::SteadyFlight> {};

// A call on an engine other than the session's, the module's or the floor's, is a fault.
TEST_P(SteadyStepTest, FloorMakesTheModulesCalls) {
  const hostsim::ScratchDirectory workingDirectory;
  nextStep = GetParam().prepare();
  const std::vector<std::string> module = TraceOf(ModuleStep);
  EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
  ASSERT_GE(module.size(), 4u);
  EXPECT_EQ(TraceOf(ModuleStep), module) << "a steady step differs from the one before";
  EXPECT_EQ(TraceOf(GetParam().floor), module);
  EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Flights, SteadyStepTest, testing::ValuesIn(bench::SteadyFlights()),
                         [](const testing::TestParamInfo<bench::SteadyFlight>& info) {
                           std::string name = info.param.name;
                           name.erase(
                               std::remove_if(name.begin(), name.end(),
                                              [](char c) {
                                                return !std::isalnum(static_cast<unsigned char>(c));
                                              }),
                               name.end());
                           return name;
                         });

// The steady slip drives the actuators in the driving modes and leaves them alone otherwise.
TEST(SteadyStepTest, DrivingModesSetTheSteadyCommand) {
  const hostsim::ScratchDirectory workingDirectory;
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

// The announcing session's steady step drives Rcs and asks the engine for the Rcs voice, once,
// and for nothing else: the announcement of the switch is long over.
TEST(SteadyStepTest, AnnouncingStepPlaysTheRcsVoiceOnceThroughTheEngine) {
  const hostsim::ScratchDirectory workingDirectory;
  nextStep = bench::PrepareAnnouncingSession();
  const std::vector<std::string> calls = TraceOf(ModuleStep);
  std::vector<std::string> sound;
  for (const hostsim::Call& call : hostsim::Trace()) {
    if (call.kind == hostsim::CallKind::Sound) {
      sound.push_back(call.text);
    }
  }
  EXPECT_EQ(sound, std::vector<std::string>{"PlayWav(1, false, 1) = true"});
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GetKeyState(F12) = down"), calls.end());
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "A.SetThrusterGroupLevel(5, 0.4)");
}

}  // namespace
