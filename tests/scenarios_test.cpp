// Runs every scenario file against the module on the Linux stand-in host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/scratch_directory.h"
#include "scenario/scenario.h"
#include "support/linux_module.h"
#include "support/scenario_files.h"

namespace {

using yawkeep_test::ScenarioFiles;

// Makes one test out of each scenario file name: the file is parsed into a script, the script runs
// against a module built for that test, and each failure string the runner returns is reported as
// a test failure.
class ScenarioTest : public testing::TestWithParam<std::string> {};

TEST_P(ScenarioTest, MakesTheExpectedCalls) {
  const scenario::Scenario script = scenario::ParseFile(yawkeep_test::ScenarioPath(GetParam()));
  // Declared before the module and so destroyed after it, since locals go in reverse order.
  hostsim::ScratchDirectory workingDirectory;
  yawkeep_test::LinuxModule module;
  for (const std::string& failure : scenario::Run(script, module, yawkeep_test::EveryKind())) {
    ADD_FAILURE() << failure;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest, testing::ValuesIn(ScenarioFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // gtest takes only letters, digits and underscores here, so
                           // "slip-hold.txt" becomes "slip_hold".
                           std::string name = info.param.substr(0, info.param.rfind('.'));
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

}  // namespace
