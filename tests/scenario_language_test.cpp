// The scenario language itself: a runner that could not fail would prove nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "hostsim/scratch_directory.h"
#include "scenario/scenario.h"
#include "support/linux_module.h"

namespace {

std::vector<std::string> RunText(const std::string& text) {
  std::istringstream stream(text);
  const scenario::Scenario script = scenario::Parse(stream, "inline");
  hostsim::ScratchDirectory workingDirectory;
  yawkeep_test::LinuxModule module;
  return scenario::Run(script, module, yawkeep_test::EveryKind());
}

const char* kFirstStep =
    "vessel A slip 0.05\n"
    "focus A\n"
    "show levels\n"
    "step 0.1\n";

TEST(ScenarioRunner, PassesWhenTheCallsMatch) {
  EXPECT_TRUE(RunText(std::string(kFirstStep) + "  A.SetThrusterGroupLevel(5, 0)\n"
                                                "  A.SetThrusterGroupLevel(6, 0)\n"
                                                "  A.SetControlSurfaceLevel(1, 0)\n")
                  .empty());
}

TEST(ScenarioRunner, ReportsAWrongValue) {
  const auto failures = RunText(std::string(kFirstStep) +
                                "  A.SetThrusterGroupLevel(5, 0)\n"
                                "  A.SetThrusterGroupLevel(6, 0.5)\n"
                                "  A.SetControlSurfaceLevel(1, 0)\n");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("inline:4: step 0.1"), std::string::npos) << failures[0];
}

TEST(ScenarioRunner, ReportsAMissingCallAndAWrongOrder) {
  EXPECT_EQ(RunText(std::string(kFirstStep) + "  A.SetThrusterGroupLevel(5, 0)\n"
                                              "  A.SetThrusterGroupLevel(6, 0)\n")
                .size(),
            1u);
  EXPECT_EQ(RunText(std::string(kFirstStep) + "  A.SetThrusterGroupLevel(6, 0)\n"
                                              "  A.SetThrusterGroupLevel(5, 0)\n"
                                              "  A.SetControlSurfaceLevel(1, 0)\n")
                .size(),
            1u);
}

TEST(ScenarioRunner, ReportsCallsWhereNoneWereExpected) {
  EXPECT_EQ(RunText(std::string(kFirstStep) + "  -\n").size(), 1u);
}

TEST(ScenarioRunner, ReportsAnExpectationOfAKindNotShown) {
  EXPECT_EQ(RunText(std::string(kFirstStep) + "  A.GetSlipAngle() = 0.05\n"
                                              "  A.SetThrusterGroupLevel(5, 0)\n"
                                              "  A.SetThrusterGroupLevel(6, 0)\n"
                                              "  A.SetControlSurfaceLevel(1, 0)\n")
                .size(),
            1u);
}

TEST(ScenarioRunner, StartsEachCaseInAnEmptyWorldAndAFreshLoad) {
  // The second case sees no vessel from the first, and its first step releases again.
  EXPECT_TRUE(RunText("case one\n"
                      "vessel A slip 0.05\n"
                      "focus A\n"
                      "step 0.1\n"
                      "case two\n"
                      "show focus levels\n"
                      "step 0.2\n"
                      "  oapiGetFocusObject() = null\n"
                      "vessel B\n"
                      "focus B\n"
                      "step 0.3\n"
                      "  oapiGetFocusObject() = B\n"
                      "  oapiGetVesselInterface(B) = B\n"
                      "  B.SetThrusterGroupLevel(5, 0)\n"
                      "  B.SetThrusterGroupLevel(6, 0)\n"
                      "  B.SetControlSurfaceLevel(1, 0)\n")
                  .empty());
}

// A case removes the log that its run made, and never one that was there before the run.
TEST(ScenarioRunner, RemovesOnlyTheLogThatItsRunMade) {
  const char* kTwoCases =
      "case one\n"
      "vessel A slip 0.05\n"
      "focus A\n"
      "step 0.1\n"
      "case two\n"
      "log\n"
      "  -\n";
  const char* kLogFile = "OrbiterSound_Log.txt";
  const std::string earlier = "another add-on's line\r\n";
  for (const bool logBefore : {false, true}) {
    SCOPED_TRACE(logBefore ? "a log before the run" : "no log before the run");
    hostsim::ScratchDirectory workingDirectory;
    if (logBefore) {
      std::ofstream(kLogFile, std::ios::binary) << earlier;
    }
    std::istringstream text(kTwoCases);
    yawkeep_test::LinuxModule module;
    const auto failures =
        scenario::Run(scenario::Parse(text, "inline"), module, yawkeep_test::EveryKind());
    if (!logBefore) {
      EXPECT_TRUE(failures.empty()) << failures.front();
      continue;
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("inline:1: OrbiterSound_Log.txt was in the working directory"),
              std::string::npos)
        << failures[0];
    std::ifstream log(kLogFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), earlier);
  }
}

TEST(ScenarioParser, NamesTheLineOfAMistake) {
  const char* mistakes[] = {
      "step\n",                          // no time
      "step soon\n",                     // not a number
      "keys RCONTROL F13\n",             // unknown key
      "keys F11 toggled\n",              // 'toggled' with no key after it
      "keys toggled F13\n",              // unknown toggled key
      "keys toggled F11 toggled F12\n",  // 'toggled' twice
      "show everything\n",               // unknown kind
      "  A.GetSlipAngle()\n",            // an expectation with no callback before it
      "fly 1\n",                         // unknown word
      "vessel A 0.1\n",                  // readings without 'slip'
      "step 1\n  -\n  A.SetThrusterGroupLevel(5, 0)\n",  // a call after 'no call'
  };
  for (const char* mistake : mistakes) {
    std::istringstream stream(mistake);
    EXPECT_THROW(scenario::Parse(stream, "inline"), std::runtime_error) << mistake;
  }
}

TEST(ScenarioTrace, ComparesNumbersByValue) {
  struct {
    const char* expected;
    const char* actual;
    bool same;
  } cases[] = {
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(5, 0.30000000000000004)", true},
      {"A.SetThrusterGroupLevel(5, 0)", "A.SetThrusterGroupLevel(5, 0.0)", true},
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(5, 0.3001)", false},
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(6, 0.3)", false},
      {"A.SetControlSurfaceLevel(1, -0.4)", "A.SetControlSurfaceLevel(1, 0.4)", false},
      {"A.SetThrusterGroupLevel(5, 0.3)", "B.SetThrusterGroupLevel(5, 0.3)", false},
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(5, 0.3", false},
      {"A.GetSlipAngle() = nan", "A.GetSlipAngle() = nan", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scenario::SameCall(c.expected, c.actual), c.same) << c.expected << " / " << c.actual;
  }
}

}  // namespace
