// Every scenario case that OrbiterSound serves, played again with XRSound in its place: the
// same steps, keys and focus, and the same calls, each OrbiterSound call replaced by the
// engine call that the module makes instead. The cases are derived from the scenario files as
// they stand, so a new OrbiterSound case is checked through XRSound too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/scratch_directory.h"
#include "scenario/scenario.h"
#include "support/linux_module.h"
#include "support/scenario_files.h"

namespace {

using scenario::Action;
using Calls = std::vector<std::string>;

constexpr const char* kErr01 =
    "ERR01= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to connect to OrbiterSound 3.5 - "
    "not installed or activated";
// "Orbiter Sound Log Started", a row of stars and an empty line; the entries follow.
constexpr std::size_t kLogHeaderLines = 3;
constexpr int kLastServedId = 39;

// ---- The calls ----

// A trace line that names a function and its result: "Function(argument, ...) = result".
struct CallLine {
  std::string function;
  std::vector<std::string> arguments;
  std::string result;
};

std::vector<std::string> Arguments(const std::string& list) {
  std::vector<std::string> arguments;
  if (list.empty()) {
    return arguments;
  }
  // No argument of these calls holds a comma: the file names and identifiers do not.
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(", ", start)) != std::string::npos;) {
    arguments.push_back(list.substr(start, comma - start));
    start = comma + 2;
  }
  arguments.push_back(list.substr(start));
  return arguments;
}

std::optional<CallLine> ReadCall(const std::string& line) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(") = ");
  if (open == std::string::npos || close == std::string::npos || close < open) {
    return std::nullopt;
  }
  return CallLine{line.substr(0, open), Arguments(line.substr(open + 1, close - open - 1)),
                  line.substr(close + 4)};
}

bool Is(const CallLine& call, const char* function, std::size_t arguments) {
  return call.function == function && call.arguments.size() == arguments;
}

bool IsOrbiterSoundFound(const CallLine& call) {
  return Is(call, "GetModuleHandleA", 1) && call.arguments[0] == "\"OrbiterSound.dll\"" &&
         call.result == "OrbiterSound.dll";
}

bool IsOrbiterSoundRoutineFound(const CallLine& call) {
  return Is(call, "GetProcAddress", 2) && call.arguments[0] == "OrbiterSound.dll" &&
         call.result == "found";
}

bool IsIdRequest(const CallLine& call) {
  return Is(call, "GetMFDId", 1) && call.arguments[0] == "\"Yawkeep_28_03_2013_ternvik\"";
}

// LoadMFDWaveOBSound3(id, slot, file, 0)
bool IsWaveLoad(const CallLine& call) {
  return Is(call, "LoadMFDWaveOBSound3", 4) && call.arguments[3] == "0";
}

// PlayMFDWaveOBSound3(id, slot, 0, 254, 0)
bool IsWavePlay(const CallLine& call) {
  return Is(call, "PlayMFDWaveOBSound3", 5) && call.arguments[2] == "0" &&
         call.arguments[3] == "254" && call.arguments[4] == "0";
}

// StopMFDWave3(id, slot)
bool IsWaveStop(const CallLine& call) { return Is(call, "StopMFDWave3", 2); }

// OrbiterSound.dll is not in the process; XRSound.dll is, with its engine request.
Calls XRSoundFoundInstead() {
  return {"GetModuleHandleA(\"OrbiterSound.dll\") = null",
          "GetModuleHandleA(\"XRSound.dll\") = XRSound.dll",
          "GetProcAddress(XRSound.dll, \"GetModuleXRSoundEngineInstance\") = found"};
}

std::string EngineRequest() { return "GetModuleXRSoundEngineInstance(\"Yawkeep\") = engine"; }

// Every voice goes to the engine as Global (7), and every request succeeds: the engine can
// read all four files, and each slot has been loaded before it is played.
std::string EngineLoad(const std::string& slot, const std::string& file) {
  return "LoadWav(" + slot + ", " + file + ", 7) = true";
}

std::string EnginePlay(const std::string& slot) { return "PlayWav(" + slot + ", false, 1) = true"; }

std::string EngineStop(const std::string& slot) { return "StopWav(" + slot + ") = true"; }

// The calls that the module makes through XRSound where it made this one through OrbiterSound;
// every other call stays as it is.
Calls WithXRSound(const std::string& line) {
  const std::optional<CallLine> call = ReadCall(line);
  if (!call) {
    return {line};
  }
  if (IsOrbiterSoundFound(*call)) {
    return XRSoundFoundInstead();
  }
  if (IsOrbiterSoundRoutineFound(*call)) {
    return {};
  }
  if (IsIdRequest(*call)) {
    return {EngineRequest()};
  }
  if (IsWaveLoad(*call)) {
    return {EngineLoad(call->arguments[1], call->arguments[2])};
  }
  if (IsWavePlay(*call)) {
    return {EnginePlay(call->arguments[1])};
  }
  if (IsWaveStop(*call)) {
    return {EngineStop(call->arguments[1])};
  }
  return {line};
}

Calls WithXRSound(const Calls& calls) {
  Calls mapped;
  for (const std::string& call : calls) {
    const Calls replacement = WithXRSound(call);
    mapped.insert(mapped.end(), replacement.begin(), replacement.end());
  }
  return mapped;
}

// Each session's connection to OrbiterSound fails with ERR01 where it logged its empty line.
std::vector<std::string> LogWithXRSound(std::vector<std::string> lines) {
  for (std::size_t i = kLogHeaderLines; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      lines[i] = kErr01;
    }
  }
  return lines;
}

// ---- The cases ----

using Case = std::vector<Action>;

// A scenario's cases as the runner plays them: each from its "case" line up to the next; the
// lines before the first "case", when there are any, are a case of their own.
std::vector<Case> CasesOf(const scenario::Scenario& script) {
  std::vector<Case> cases;
  for (const Action& action : script.actions) {
    if (action.verb == "case" || cases.empty()) {
      cases.emplace_back();
    }
    cases.back().push_back(action);
  }
  return cases;
}

std::string TitleOf(const Case& actions) {
  if (actions.front().verb != "case") {
    return "";
  }
  std::string title;
  for (const std::string& word : actions.front().words) {
    title += (title.empty() ? "" : " ") + word;
  }
  return title;
}

// A "sound" line that puts a complete OrbiterSound with an id from 0 to 39 into the process.
bool PutsServingLibrary(const Action& sound) {
  const auto& words = sound.words;
  if (words.empty() || words[0] != "complete") {
    return false;
  }
  if (words.size() == 1) {
    return true;  // GetMFDId gives 0
  }
  char* end = nullptr;
  const long id = std::strtol(words[2].c_str(), &end, 10);
  return *end == '\0' && id >= 0 && id <= kLastServedId;
}

// Whether OrbiterSound serves every session of the case: a complete library with an id from 0
// to 39 is in the process at the case's first step, and nothing else is put in its place
// before a later session's first step. A case without a step has no session to serve.
bool ServedByOrbiterSound(const Case& actions) {
  bool serving = false;   // a serving library is in the process
  bool replaced = false;  // after the first session began, something else took its place
  bool sessionStarts = true;
  bool anySession = false;
  for (const Action& action : actions) {
    if (action.verb == "sound") {
      serving = PutsServingLibrary(action);
      replaced = replaced || (anySession && !serving);
    } else if (action.verb == "close" || action.verb == "load") {
      sessionStarts = true;
    } else if (action.verb == "step" && sessionStarts) {
      if (!serving || replaced) {
        return false;
      }
      sessionStarts = false;
      anySession = true;
    }
  }
  return anySession;
}

Action WorldLine(const Action& at, const char* verb, const std::string& word) {
  Action line;
  line.verb = verb;
  line.words = {word};
  line.line = at.line;
  return line;
}

// The case with XRSound in OrbiterSound's place: the first "sound" line becomes "sound absent"
// and "xrsound engine", later ones "sound absent", so that the one engine of each session
// lives on to its end; the case's own "xrsound" lines, which a serving OrbiterSound made
// irrelevant, are left out. Every line keeps its line number.
Case WithXRSoundInPlace(const Case& actions) {
  Case derived;
  bool installed = false;
  for (const Action& action : actions) {
    if (action.verb == "xrsound") {
      continue;
    }
    if (action.verb == "sound") {
      derived.push_back(WorldLine(action, "sound", "absent"));
      if (!installed) {
        derived.push_back(WorldLine(action, "xrsound", "engine"));
        installed = true;
      }
      continue;
    }
    Action mapped = action;
    mapped.expected =
        action.verb == "log" ? LogWithXRSound(action.expected) : WithXRSound(action.expected);
    derived.push_back(std::move(mapped));
  }
  return derived;
}

struct DerivedCase {
  std::string file;
  std::string title;
  int line;  // of the original case's first line
  scenario::Scenario script;
};

using yawkeep_test::ScenarioFiles;
using yawkeep_test::ScenarioPath;

// Every case of every scenario file that OrbiterSound serves, with XRSound in its place. Each
// keeps its file's name, so that its failures name the file, the case and the line.
std::vector<DerivedCase> DerivedCases() {
  std::vector<DerivedCase> derived;
  for (const std::string& file : ScenarioFiles()) {
    for (const Case& actions : CasesOf(scenario::ParseFile(ScenarioPath(file)))) {
      if (ServedByOrbiterSound(actions)) {
        derived.push_back(DerivedCase{file, TitleOf(actions), actions.front().line,
                                      scenario::Scenario{file, WithXRSoundInPlace(actions)}});
      }
    }
  }
  return derived;
}

// The same count from the files' text, without the parser: a case (from a line that starts
// with "case", or from the file's start) counts when it has "sound" lines, each of them
// "sound complete" with no id or an id from 0 to 39, and a "step" line after the first of them
// but none before it.
std::size_t CountServedCasesInText() {
  static const std::regex serving(R"(sound complete( id ([0-9]+))?\s*)");
  std::size_t count = 0;
  for (const std::string& file : ScenarioFiles()) {
    std::ifstream text(ScenarioPath(file));
    bool stepped = false;
    int soundLines = 0;
    bool allServing = true;
    bool stepAfterSound = false;
    const auto endCase = [&] {
      count += soundLines > 0 && allServing && stepAfterSound ? 1 : 0;
      stepped = false;
      soundLines = 0;
      allServing = true;
      stepAfterSound = false;
    };
    for (std::string line; std::getline(text, line);) {
      line = line.substr(0, line.find('#'));
      if (line.empty() || line[0] == ' ' || line[0] == '\t') {
        continue;
      }
      std::smatch match;
      if (line.rfind("case", 0) == 0) {
        endCase();
      } else if (line.rfind("sound ", 0) == 0) {
        const bool firstAfterStep = soundLines == 0 && stepped;
        ++soundLines;
        allServing = allServing && !firstAfterStep && std::regex_match(line, match, serving) &&
                     (!match[2].matched || std::stoi(match[2]) <= kLastServedId);
      } else if (line.rfind("step ", 0) == 0) {
        stepped = true;
        stepAfterSound = stepAfterSound || soundLines > 0;
      }
    }
    endCase();
  }
  return count;
}

// The lines as one case. A log line that requires no log file ends it, since the reader takes
// no case that checks nothing; it plays no part in which sound library serves the case.
Case ParseCase(const std::string& text) {
  std::istringstream stream(text + "log\n  -\n");
  Case parsed = scenario::Parse(stream, "inline").actions;
  parsed.pop_back();
  return parsed;
}

// ---- The tests ----

TEST(XRSoundInPlace, MapsEachOrbiterSoundCallToTheEngineCallAndLeavesTheRest) {
  const struct {
    const char* call;
    Calls mapped;
  } rows[] = {
      {"GetModuleHandleA(\"OrbiterSound.dll\") = OrbiterSound.dll", XRSoundFoundInstead()},
      {"GetProcAddress(OrbiterSound.dll, \"LoadMFDWaveOBSound3\") = found", {}},
      {"GetProcAddress(OrbiterSound.dll, \"GetMFDId\") = found", {}},
      {"GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = 39", {EngineRequest()}},
      {"LoadMFDWaveOBSound3(3, 3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 0) = 1",
       {"LoadWav(3, \"Sound/Yawkeep/yawkeep_rudder&RCS.wav\", 7) = true"}},
      {"PlayMFDWaveOBSound3(0, 2, 0, 254, 0) = 1", {"PlayWav(2, false, 1) = true"}},
      {"StopMFDWave3(39, 1) = 0", {"StopWav(1) = true"}},
      // Calls of other kinds, and OrbiterSound calls that are not the module's, stay.
      {"A.SetThrusterGroupLevel(5, 0.4)", {"A.SetThrusterGroupLevel(5, 0.4)"}},
      {"GetKeyState(F12) = down", {"GetKeyState(F12) = down"}},
      {"oapiGetVesselInterface(A) = A", {"oapiGetVesselInterface(A) = A"}},
      {"GetModuleHandleA(\"XRSound.dll\") = null", {"GetModuleHandleA(\"XRSound.dll\") = null"}},
      {"GetProcAddress(OrbiterSound.dll, \"GetMFDId\") = null",
       {"GetProcAddress(OrbiterSound.dll, \"GetMFDId\") = null"}},
      {"PlayMFDWaveOBSound3(3, 1, 1, 254, 0) = 1", {"PlayMFDWaveOBSound3(3, 1, 1, 254, 0) = 1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(WithXRSound(row.call), row.mapped);
  }
  EXPECT_EQ(
      WithXRSound(Calls{"StopMFDWave3(3, 0) = 1", "PlayMFDWaveOBSound3(3, 1, 0, 254, 0) = 1"}),
      (Calls{"StopWav(0) = true", "PlayWav(1, false, 1) = true"}));
}

TEST(XRSoundInPlace, LogsERR01WhereEachSessionLoggedItsConnection) {
  EXPECT_EQ(
      LogWithXRSound({"Orbiter Sound Log Started", "*****************************", "", "", ""}),
      (std::vector<std::string>{"Orbiter Sound Log Started", "*****************************", "",
                                kErr01, kErr01}));
  EXPECT_EQ(LogWithXRSound({}), std::vector<std::string>{});
}

TEST(XRSoundInPlace, TakesTheCasesThatOrbiterSoundServesInEverySession) {
  const struct {
    const char* why;
    const char* text;
    bool served;
  } rows[] = {
      {"every session", "sound complete id 3\nstep 0.1\nclose\nstep 0.1\nload\nstep 0.1\n", true},
      {"ids 0 and 39", "sound complete\nstep 0.1\nclose\nsound complete id 39\nstep 0.1\n", true},
      {"a library replaced before the first step", "sound absent\nsound complete id 2\nstep 0.1\n",
       true},
      {"taken out after the last session began", "sound complete id 3\nstep 0.1\nsound absent\n",
       true},
      {"no step", "sound complete id 3\nclose\n", false},
      {"no library", "step 0.1\n", false},
      {"the library after the first step", "step 0.1\nsound complete id 3\nstep 0.2\n", false},
      {"id 40", "sound complete id 40\nstep 0.1\n", false},
      {"id -1", "sound complete id -1\nstep 0.1\n", false},
      {"a library without a routine", "sound without GetMFDId id 3\nstep 0.1\n", false},
      {"gone in the next session", "sound complete id 3\nstep 0.1\nclose\nsound absent\nstep 0.1\n",
       false},
      {"gone and back before the next session",
       "sound complete id 3\nstep 0.1\nsound absent\nsound complete id 3\nclose\nstep 0.1\n",
       false},
      {"an id it cannot serve after a fresh load",
       "sound complete id 3\nstep 0.1\nload\nsound complete id 40\nstep 0.1\n", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(ServedByOrbiterSound(ParseCase(row.text)), row.served);
  }
}

TEST(XRSoundInPlace, PutsXRSoundInOnceAndKeepsEveryLine) {
  const Case derived =
      WithXRSoundInPlace(ParseCase("sound complete id 3\n"
                                   "xrsound null\n"
                                   "step 0.1\n"
                                   "  GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = 3\n"
                                   "close\n"
                                   "sound complete id 4\n"
                                   "step 0.1\n"
                                   "  -\n"));
  std::vector<std::string> lines;
  for (const Action& action : derived) {
    std::string line = std::to_string(action.line) + " " + action.verb;
    for (const std::string& word : action.words) {
      line += " " + word;
    }
    lines.push_back(line);
  }
  ASSERT_EQ(lines, (std::vector<std::string>{"1 sound absent", "1 xrsound engine", "3 step 0.1",
                                             "5 close", "6 sound absent", "7 step 0.1"}));
  EXPECT_EQ(derived[2].expected, Calls{EngineRequest()});
  EXPECT_TRUE(derived[5].checked);
  EXPECT_TRUE(derived[5].expected.empty());
}

// The derivation finds as many cases as the files' text holds, and among them the ones that
// stand at the edges of OrbiterSound's service; the ones just past them are left out.
TEST(XRSoundInPlace, FindsEveryCaseThatOrbiterSoundServes) {
  const std::vector<DerivedCase> derived = DerivedCases();
  const std::size_t expected = CountServedCasesInText();
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(derived.size(), expected);
  std::cout << "[          ] " << derived.size() << " cases through XRSound\n";

  const auto found = [&derived](const std::string& file, const std::string& title) {
    return std::any_of(derived.begin(), derived.end(), [&](const DerivedCase& served) {
      return served.file == file && served.title.rfind(title, 0) == 0;
    });
  };
  const struct {
    const char* file;
    const char* title;
    bool served;
  } rows[] = {
      {"sound_connection.scn", "a complete library", true},
      {"sound_connection.scn", "ids 0 and 39 are served", true},
      {"sound_connection.scn", "each session connects again", true},
      {"announcements.scn", "each driving mode is announced", true},
      {"announcements.scn", "a new session in Unset is silent", true},
      {"announcements.scn", "without a focus vessel", true},
      {"bad_input.scn", "a chord accepted at an infinite time", true},
      {"xrsound.scn", "beside a complete OrbiterSound", true},
      {"sound_connection.scn", "a library without GetVersionOBSound3", false},
      {"sound_connection.scn", "an id the library hands out outside 0 to 39", false},
      {"sound_connection.scn", "a library gone in the next session", false},
      {"xrsound.scn", "a complete OrbiterSound keeps the session with an id it cannot serve",
       false},
      {"xrsound.scn", "a session after an XRSound one goes back to OrbiterSound", false},
      {"actuators.scn", "Rcs", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(found(row.file, row.title), row.served) << row.file << " (" << row.title << ")";
  }
}

TEST(XRSoundInPlace, EachCaseMakesTheMappedCalls) {
  for (const DerivedCase& served : DerivedCases()) {
    SCOPED_TRACE(served.file + ":" + std::to_string(served.line) + " (" + served.title + ")");
    hostsim::ScratchDirectory workingDirectory;
    yawkeep_test::LinuxModule module;
    for (const std::string& failure :
         scenario::Run(served.script, module, yawkeep_test::EveryKind())) {
      ADD_FAILURE() << "with XRSound in place of OrbiterSound: " << failure;
    }
  }
}

}  // namespace
