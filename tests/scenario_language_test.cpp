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

// The parser's message for the text; empty when it reads the text as a scenario.
std::string ParseError(const std::string& text) {
  std::istringstream stream(text);
  try {
    scenario::Parse(stream, "inline");
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

// Expects the parser to refuse the text with a message that begins with the one given, or to
// read it when that is empty.
void ExpectParse(const std::string& text, const std::string& message) {
  SCOPED_TRACE(text);
  const std::string error = ParseError(text);
  EXPECT_EQ(message.empty() ? error : error.substr(0, message.size()), message) << error;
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
                      "show levels\n"
                      "step 0.1\n"
                      "  A.SetThrusterGroupLevel(5, 0)\n"
                      "  A.SetThrusterGroupLevel(6, 0)\n"
                      "  A.SetControlSurfaceLevel(1, 0)\n"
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
      "log\n"
      "  \"Orbiter Sound Log Started\"\n"
      "  \"*****************************\"\n"
      "  \"\"\n"
      "  \"ERR01= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to connect to OrbiterSound "
      "3.5 - not installed or activated\"\n"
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

// Each mistake is refused for its own reason, at its own line.
TEST(ScenarioParser, NamesTheLineOfAMistake) {
  struct {
    const char* text;
    const char* message;
  } mistakes[] = {
      {"step\n", "inline:1: wrong number of words after 'step'"},
      {"step soon\n", "inline:1: not a number: soon"},
      {"keys RCONTROL F13\n", "inline:1: unknown key: F13"},
      {"keys F11 toggled\n", "inline:1: expected: keys [KEY...] [toggled KEY...]"},
      {"keys toggled F13\n", "inline:1: unknown key: F13"},
      {"keys toggled F11 toggled F12\n", "inline:1: expected: keys [KEY...] [toggled KEY...]"},
      {"show everything\n", "inline:1: unknown kind of call: everything"},
      {"host\n", "inline:1: expected: host graphics | host console | host without annotations"},
      {"host without\n", "inline:1: expected: host graphics | host console"},
      {"host keeping annotations too\n", "inline:1: expected: host graphics"},
      {"  A.GetSlipAngle()\n", "inline:1: an expectation must follow"},
      {"fly 1\n", "inline:1: unknown word: fly"},
      {"vessel A 0.1\n", "inline:1: expected: vessel NAME [slip V...]"},
      {"step 1\n  -\n  A.SetThrusterGroupLevel(5, 0)\n", "inline:3: an expected call after '-'"},
  };
  for (const auto& mistake : mistakes) {
    ExpectParse(mistake.text, mistake.message);
  }
}

// A verb that takes a fixed number of words refuses one more: a stray word is a mistake in the
// file, never a word the runner quietly drops. Each line reads as it is, and is refused with a
// stray word after it.
TEST(ScenarioParser, RefusesAStrayWordAfterAVerbOfFixedWords) {
  struct {
    const char* line;
    const char* below;    // the expectations the line takes, when it must have them
    const char* message;  // the refusal with a stray word, at the line's number
  } lines[] = {
      {"object Moon", "", "inline:2: wrong number of words after 'object'"},
      {"focus A", "", "inline:2: wrong number of words after 'focus'"},
      {"focus none", "", "inline:2: wrong number of words after 'focus'"},
      {"switch A", "", "inline:2: wrong number of words after 'switch'"},
      {"step 1.0", "", "inline:2: wrong number of words after 'step'"},
      {"init", "", "inline:2: wrong number of words after 'init'"},
      {"close", "", "inline:2: wrong number of words after 'close'"},
      {"load", "", "inline:2: wrong number of words after 'load'"},
      {"log", "  -\n", "inline:2: wrong number of words after 'log'"},
      {"sound absent", "", "inline:2: expected: sound absent |"},
      {"sound complete", "", "inline:2: expected: sound absent |"},
      {"sound complete id 3", "", "inline:2: expected: sound absent |"},
      {"sound without PlayMFDWaveOBSound3", "", "inline:2: expected: sound absent |"},
      {"sound without PlayMFDWaveOBSound3 id 3", "", "inline:2: expected: sound absent |"},
      {"xrsound absent", "", "inline:2: expected: xrsound absent |"},
      {"xrsound engine", "", "inline:2: expected: xrsound absent |"},
      {"xrsound engine unreadable a.wav", "", "inline:2: expected: xrsound absent |"},
      {"xrsound null", "", "inline:2: expected: xrsound absent |"},
      {"xrsound without GetModuleXRSoundEngineInstance", "",
       "inline:2: expected: xrsound absent |"},
      {"host graphics", "", "inline:2: expected: host graphics |"},
      {"host console", "", "inline:2: expected: host graphics |"},
      {"host without annotations", "", "inline:2: expected: host graphics |"},
      {"host keeping annotations", "", "inline:2: expected: host graphics |"},
  };
  for (const auto& l : lines) {
    const auto text = [&l](const std::string& stray) {
      return "vessel A\n" + std::string(l.line) + stray + "\n" + l.below + "step 0.1\n  -\n";
    };
    ExpectParse(text(""), "");
    for (const char* stray : {" 2.0", " again"}) {
      ExpectParse(text(stray), l.message);
    }
  }
}

// The client id that GetMFDId hands out is an int: a number that is not one is refused, never
// read as the int it begins with.
TEST(ScenarioParser, ReadsTheClientIdAsAWholeNumber) {
  struct {
    const char* line;
    const char* message;  // empty when the line reads
    int id;               // the id it reads as
  } lines[] = {
      {"sound complete id 3", "", 3},
      {"sound complete id -1", "", -1},
      {"sound without GetMFDId id 40", "", 40},
      {"sound complete id 3.5", "inline:1: not a whole number: 3.5", 0},
      {"sound complete id 1e3", "inline:1: not a whole number: 1e3", 0},
      {"sound complete id 3x", "inline:1: not a whole number: 3x", 0},
      {"sound complete id 4294967299", "inline:1: not a whole number: 4294967299", 0},
  };
  for (const auto& l : lines) {
    const std::string text = std::string(l.line) + "\nstep 0.1\n  -\n";
    ExpectParse(text, l.message);
    if (*l.message == '\0') {
      std::istringstream stream(text);
      const auto script = scenario::Parse(stream, "inline");
      EXPECT_EQ(scenario::SoundLibraryOf(script.actions.front().words).clientId, l.id) << l.line;
    }
  }
}

// "all" leaves the annotations out, so that a file written before them keeps its meaning; they
// are compared only where a case shows them.
TEST(ScenarioRunner, ShowsTheAnnotationsOnlyWhereAsked) {
  const std::string select =
      "vessel A slip 0.05\n"
      "focus A\n"
      "keys RCONTROL F11\n"
      "show levels\n"
      "step 0.5\n"
      "  A.SetThrusterGroupLevel(5, 0)\n"
      "  A.SetThrusterGroupLevel(6, 0)\n"
      "  A.SetControlSurfaceLevel(1, 0)\n"
      "  A.SetThrusterGroupLevel(5, 0.4)\n"
      "  A.SetThrusterGroupLevel(6, 0)\n";
  EXPECT_EQ(RunText(select), std::vector<std::string>{});
  const std::string shown = "show annotations\nstep 1.0\n  -\n";
  const auto failures = RunText(select + "keys\n" + shown);
  EXPECT_EQ(failures, std::vector<std::string>{});
  const auto changed = RunText(select + shown);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_NE(changed[0].find("oapiAnnotationSetText(note1, \"Yawkeep: rudder only\")"),
            std::string::npos)
      << changed[0];
}

// A case that checks nothing passes whatever the module does, so it cannot be a test; nor can
// a file without a case.
TEST(ScenarioParser, RefusesACaseThatChecksNothing) {
  struct {
    const char* text;
    const char* message;  // empty when the text is a scenario
  } cases[] = {
      {"", "inline: no case: the file checks nothing"},
      {"# a comment, and nothing else\n\n", "inline: no case: the file checks nothing"},
      {"step 0.1\n", "inline:1: the lines before the first case check nothing"},
      {"vessel A slip 0.05\nfocus A\nshow levels\nstep 0.1\nclose\n",
       "inline:1: the lines before the first case check nothing"},
      {"case one\nvessel A\nfocus A\nstep 0.1\n", "inline:1: case 'one' checks nothing"},
      {"case one\nstep 0.1\n  -\n# the second case\ncase two: no check\nstep 0.2\nclose\n",
       "inline:5: case 'two: no check' checks nothing"},
      // The lines before the first case are a case of their own: the first case starts afresh.
      {"sound complete id 3\ncase one\nstep 0.1\n  -\n",
       "inline:1: the lines before the first case check nothing"},
      {"step 0.1\n  -\n", ""},
      {"case one\nstep 0.1\nclose\n  -\n", ""},
      {"case one\nlog\n  -\ncase two\nstep 0.1\nlog\n  \"Orbiter Sound Log Started\"\n", ""},
  };
  for (const auto& c : cases) {
    ExpectParse(c.text, c.message);
  }
}

// The focus goes only to an object that the case made; "none" is no object.
TEST(ScenarioParser, RefusesAFocusOnAnObjectThatTheCaseDidNotMake) {
  struct {
    const char* text;
    const char* message;  // empty when the text is a scenario
  } cases[] = {
      {"focus Z\nstep 0.1\n  -\n", "inline:1: focus on Z, which no vessel or object line"},
      {"vessel A\nfocus B\nstep 0.1\n  -\n", "inline:2: focus on B,"},
      {"vessel A\nswitch B\n  -\n", "inline:2: focus on B,"},
      // Each case starts with an empty world.
      {"case one\nvessel A\nstep 0.1\n  -\ncase two\nfocus A\nstep 0.1\n  -\n",
       "inline:6: focus on A,"},
      {"vessel A\nfocus A\nobject Moon\nfocus Moon\nfocus none\nstep 0.1\n  -\n", ""},
      {"vessel A\nswitch A\n  -\nswitch none\n  -\n", ""},
      {"case one\nvessel A\nload\nclose\nfocus A\nstep 0.1\n  -\n", ""},
  };
  for (const auto& c : cases) {
    ExpectParse(c.text, c.message);
  }
}

// A file saved with a byte-order mark reads as the same file without it; the mark anywhere
// else is no word of the language.
TEST(ScenarioParser, SkipsALeadingByteOrderMark) {
  const std::string kMark = "\xEF\xBB\xBF";
  const std::string text = "case one\nvessel A slip 0.05\nfocus A\nstep 0.1\n  -\n";
  for (const std::string& marked : {kMark + text, kMark + "# a comment\n" + text}) {
    SCOPED_TRACE(marked);
    std::istringstream stream(marked);
    const scenario::Scenario script = scenario::Parse(stream, "inline");
    ASSERT_FALSE(script.actions.empty());
    EXPECT_EQ(script.actions.back().verb, "step");
    const auto& first = script.actions.front();
    EXPECT_EQ(first.verb, "case");
    EXPECT_EQ(first.line, marked == kMark + text ? 1 : 2);
  }
  EXPECT_EQ(ParseError(text + kMark + "step 0.2\n  -\n"),
            "inline:6: unknown word: " + kMark + "step");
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

// The numbers of a call are the same only to the rounding of a double's last digits: a module
// that computed in single precision, or printed too few digits, is told apart at any scale.
TEST(ScenarioTrace, TellsApartANumberRoundedToSinglePrecision) {
  struct {
    const char* expected;
    const char* actual;
    bool same;
  } cases[] = {
      // 0.3, -0.4 and 1000.1 as the nearest float holds them.
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(5, 0.30000001192092896)", false},
      {"A.SetControlSurfaceLevel(1, -0.4)", "A.SetControlSurfaceLevel(1, -0.40000000596046448)",
       false},
      {"A.GetSlipAngle() = 1000.1", "A.GetSlipAngle() = 1000.0999755859375", false},
      {"A.SetThrusterGroupLevel(5, 0.3)", "A.SetThrusterGroupLevel(5, 0.300000001)", false},
      // The next double up: rounding in the last digits.
      {"A.GetSlipAngle() = 1000.1", "A.GetSlipAngle() = 1000.1000000000001", true},
      {"A.SetControlSurfaceLevel(1, -0.4)", "A.SetControlSurfaceLevel(1, -0.40000000000000008)",
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scenario::SameCall(c.expected, c.actual), c.same) << c.expected << " / " << c.actual;
  }
}

}  // namespace
