#include "scenario/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "hostsim/annotations.h"
#include "hostsim/sound_library.h"
#include "hostsim/xrsound_library.h"

// The words of a scenario:
//   vessel NAME [slip V...]   an object with a vessel interface, and its slip readings
//   object NAME               an object without a vessel interface
//   slip NAME V...            the vessel's next readings; the last one repeats
//   focus NAME | focus none   which object has the input focus
//   switch NAME | switch none the focus moves there and the host tells the module at once, as
//                             it does while the simulation is paused: opcFocusChanged(new, old)
//                             when it differs from the focus last told, with the calls it must
//                             make below; several can come between two steps
//   keys [KEY...] [toggled KEY...]
//                             the keys held down from here on: RCONTROL LCONTROL CONTROL F11 F12;
//                             those after "toggled" have their toggle state on, up or down,
//                             and their GetKeyState lines read "= up toggled", "= down toggled"
//   show KIND...              the kinds of call the expectations list:
//                             all focus slip keys levels modules sound, and annotations: the
//                             host's annotation functions and their look-up in the host's
//                             module, which "all" leaves out
//   host graphics             a host with the annotation functions and a graphics client (so
//                             each case begins)
//   host console              the functions, but oapiCreateAnnotation answers null
//   host without annotations  a host that exports none of the annotation functions
//   host keeping annotations  a host whose session's close leaves its annotations alive
//   case TITLE...             a new case: an empty world and a fresh load of the module
//   load                      a fresh load of the module, in the same world
//   init                      InitModule
//   step SIMT                 opcPreStep at simulation time SIMT (nan, inf and -inf read too)
//   close                     opcCloseRenderViewport
//   sound absent              no sound library in the process
//   sound complete [id N]     the sound library with its five entry points; GetMFDId gives N
//   sound without ENTRY [id N]  the same without one entry point
//   xrsound absent            no XRSound add-on in the process (so each case begins)
//   xrsound engine [unreadable FILE]
//                             XRSound with its engine request, which hands out an engine;
//                             LoadWav of FILE fails as for a file that cannot be read
//   xrsound null              XRSound whose engine request answers null
//   xrsound without GetModuleXRSoundEngineInstance
//                             an XRSound older than the engine request
//   log                       the lines the sound log must hold, each in double quotes, below
//                             it; "-" when there must be no log file

namespace scenario {
namespace {

using hostsim::CallKind;

const std::map<std::string, std::set<CallKind>>& KindNames() {
  static const std::map<std::string, std::set<CallKind>> names = {
      {"all",
       {CallKind::Focus, CallKind::Slip, CallKind::Key, CallKind::Level, CallKind::Module,
        CallKind::Sound}},
      {"focus", {CallKind::Focus}},
      {"slip", {CallKind::Slip}},
      {"keys", {CallKind::Key}},
      {"levels", {CallKind::Level}},
      {"modules", {CallKind::Module}},
      {"sound", {CallKind::Sound}},
      {"annotations", {CallKind::Annotation}},
  };
  return names;
}

constexpr const char* kLogFileName = "OrbiterSound_Log.txt";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's

bool IsCallback(const std::string& verb) {
  return verb == "init" || verb == "step" || verb == "close" || verb == "switch";
}

// Lines that take indented expectations below them.
bool TakesExpectations(const std::string& verb) { return IsCallback(verb) || verb == "log"; }

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
  throw std::runtime_error(where + ":" + std::to_string(line) + ": " + what);
}

double Number(const std::string& word, const std::string& where, int line) {
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0') {
    Fail(where, line, "not a number: " + word);
  }
  return value;
}

void CheckArity(const Action& action, std::size_t least, std::size_t most,
                const std::string& where) {
  const std::size_t count = action.words.size();
  if (count < least || count > most) {
    Fail(where, action.line, "wrong number of words after '" + action.verb + "'");
  }
}

// sound absent | sound complete [id N] | sound without ENTRY [id N]
SoundLibrary SoundOf(const std::vector<std::string>& words) {
  SoundLibrary library;
  library.loaded = words[0] != "absent";
  std::size_t idAt = 1;
  if (words[0] == "without") {
    library.missingEntry = words[1];
    idAt = 2;
  }
  if (words.size() == idAt + 2) {
    library.clientId = std::atoi(words[idAt + 1].c_str());
  }
  return library;
}

void CheckSound(const Action& action, const std::string& where) {
  const auto& words = action.words;
  const bool absent = words.size() == 1 && words[0] == "absent";
  const std::size_t idAt = !words.empty() && words[0] == "without" ? 2 : 1;
  const bool loaded = !words.empty() && (words[0] == "complete" || words[0] == "without") &&
                      words.size() >= idAt &&
                      (words.size() == idAt || (words.size() == idAt + 2 && words[idAt] == "id"));
  if (!absent && !loaded) {
    Fail(where, action.line,
         "expected: sound absent | sound complete [id N] | "
         "sound without ENTRY [id N]");
  }
  if (loaded && words.size() == idAt + 2) {
    Number(words[idAt + 1], where, action.line);
  }
}

constexpr const char* kEngineRequest = "GetModuleXRSoundEngineInstance";

// xrsound absent | xrsound engine [unreadable FILE] | xrsound null | xrsound without REQUEST
XRSoundLibrary XRSoundOf(const std::vector<std::string>& words) {
  XRSoundLibrary library;
  library.loaded = words[0] != "absent";
  library.exportsEngineRequest = words[0] != "without";
  library.handsOutEngine = words[0] == "engine";
  if (words.size() == 3) {
    library.unreadableFile = words[2];
  }
  return library;
}

void CheckXRSound(const Action& action, const std::string& where) {
  const auto& words = action.words;
  const auto is = [&words](std::size_t count, const char* first) {
    return words.size() == count && words[0] == first;
  };
  const bool valid = is(1, "absent") || is(1, "engine") || is(1, "null") ||
                     (is(3, "engine") && words[1] == "unreadable") ||
                     (is(2, "without") && words[1] == kEngineRequest);
  if (!valid) {
    Fail(where, action.line,
         "expected: xrsound absent | xrsound engine [unreadable FILE] | xrsound null | "
         "xrsound without GetModuleXRSoundEngineInstance");
  }
}

const std::map<std::string, hostsim::AnnotationHost>& AnnotationHosts() {
  using hostsim::AnnotationHost;
  static const std::map<std::string, AnnotationHost> hosts = {
      {"graphics", AnnotationHost::Graphics},
      {"console", AnnotationHost::Console},
      {"without annotations", AnnotationHost::Without},
      {"keeping annotations", AnnotationHost::Keeping},
  };
  return hosts;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

void CheckHost(const Action& action, const std::string& where) {
  if (!AnnotationHosts().count(Joined(action.words))) {
    Fail(where, action.line,
         "expected: host graphics | host console | host without annotations | "
         "host keeping annotations");
  }
}

constexpr const char* kToggled = "toggled";

// keys [KEY...] [toggled KEY...]
void CheckKeys(const Action& action, const std::string& where) {
  const auto& words = action.words;
  const auto toggled = std::find(words.begin(), words.end(), kToggled);
  if (toggled != words.end() && (toggled + 1 == words.end() ||
                                 std::find(toggled + 1, words.end(), kToggled) != words.end())) {
    Fail(where, action.line, "expected: keys [KEY...] [toggled KEY...]");
  }
  for (const std::string& key : words) {
    if (key != kToggled && hostsim::KeyCode(key) < 0) {
      Fail(where, action.line, "unknown key: " + key);
    }
  }
}

void CheckAction(const Action& action, const std::string& where) {
  const std::string& verb = action.verb;
  if (verb == "vessel") {
    CheckArity(action, 1, 99, where);
    if (action.words.size() > 1 && (action.words[1] != "slip" || action.words.size() < 3)) {
      Fail(where, action.line, "expected: vessel NAME [slip V...]");
    }
    for (std::size_t i = 2; i < action.words.size(); ++i) {
      Number(action.words[i], where, action.line);
    }
  } else if (verb == "object" || verb == "focus" || verb == "switch") {
    CheckArity(action, 1, 1, where);
  } else if (verb == "slip") {
    CheckArity(action, 2, 99, where);
    for (std::size_t i = 1; i < action.words.size(); ++i) {
      Number(action.words[i], where, action.line);
    }
  } else if (verb == "keys") {
    CheckKeys(action, where);
  } else if (verb == "show") {
    CheckArity(action, 1, 99, where);
    for (const std::string& kind : action.words) {
      if (!KindNames().count(kind)) {
        Fail(where, action.line, "unknown kind of call: " + kind);
      }
    }
  } else if (verb == "step") {
    CheckArity(action, 1, 1, where);
    Number(action.words[0], where, action.line);
  } else if (verb == "case") {
    CheckArity(action, 1, 99, where);
  } else if (verb == "sound") {
    CheckSound(action, where);
  } else if (verb == "xrsound") {
    CheckXRSound(action, where);
  } else if (verb == "host") {
    CheckHost(action, where);
  } else if (verb == "log") {
    CheckArity(action, 0, 0, where);
  } else if (verb == "init" || verb == "close" || verb == "load") {
    CheckArity(action, 0, 0, where);
  } else {
    Fail(where, action.line, "unknown word: " + verb);
  }
}

// The focus goes to an object that a line of the case made, or to none: the stand-in world
// would make a vessel for any other name.
void CheckFocus(const Action& action, std::set<std::string>& made, const std::string& where) {
  if (action.verb == "case") {
    made.clear();
  } else if (action.verb == "vessel" || action.verb == "object") {
    made.insert(action.words[0]);
  } else if ((action.verb == "focus" || action.verb == "switch") && action.words[0] != "none" &&
             !made.count(action.words[0])) {
    Fail(where, action.line,
         "focus on " + action.words[0] + ", which no vessel or object line of the case made");
  }
}

void SetSlips(const std::string& vessel, const std::vector<std::string>& values) {
  hostsim::SetSlip(vessel, std::strtod(values.front().c_str(), nullptr));
  for (std::size_t i = 1; i < values.size(); ++i) {
    hostsim::QueueSlip(vessel, std::strtod(values[i].c_str(), nullptr));
  }
}

// The focus on the object of that name, or on none.
void SetFocus(const std::string& name) { hostsim::SetFocus(name == "none" ? "" : name); }

// Applies a line that scripts the world or the shown kinds; false for a callback.
bool ApplyToWorld(const Action& action, std::set<CallKind>& shown) {
  const auto& words = action.words;
  if (action.verb == "vessel") {
    hostsim::AddVessel(words[0]);
    if (words.size() > 2) {
      SetSlips(words[0], {words.begin() + 2, words.end()});
    }
  } else if (action.verb == "object") {
    hostsim::AddObject(words[0]);
  } else if (action.verb == "slip") {
    SetSlips(words[0], {words.begin() + 1, words.end()});
  } else if (action.verb == "focus") {
    SetFocus(words[0]);
  } else if (action.verb == "keys") {
    const Keyboard keyboard = KeyboardOf(words);
    hostsim::ReleaseAllKeys();
    for (const int key : keyboard.down) {
      hostsim::SetKeyDown(key, true);
    }
    for (const int key : keyboard.toggled) {
      hostsim::SetKeyToggled(key, true);
    }
  } else if (action.verb == "host") {
    hostsim::SetAnnotationHost(AnnotationHosts().at(Joined(words)));
  } else if (action.verb == "show") {
    shown.clear();
    for (const std::string& kind : words) {
      const auto& kinds = KindNames().at(kind);
      shown.insert(kinds.begin(), kinds.end());
    }
  } else {
    return false;
  }
  return true;
}

// The host's side of a run: the focus it last told the module of, or that the session's last
// step had.
struct Host {
  void* lastFocus = nullptr;  // none at the start of a session
};

// Orbiter tells the module of a focus change between steps, while both objects exist: before
// the next step, or at once while the simulation is paused.
void TellFocusChange(Host& host, Module& module) {
  void* focus = hostsim::FocusHandle();
  if (focus != host.lastFocus) {
    module.FocusChanged(focus, host.lastFocus);
    host.lastFocus = focus;
  }
}

void CallModule(const Action& action, Module& module, Host& host) {
  if (action.verb == "case") {
    hostsim::ResetWorld();
    std::remove(kLogFileName);
    module.SetSoundLibrary(SoundLibrary{});
    module.SetXRSound(XRSoundLibrary{});
    module.Load();
    host = Host{};
  } else if (action.verb == "sound") {
    module.SetSoundLibrary(SoundOf(action.words));
  } else if (action.verb == "xrsound") {
    module.SetXRSound(XRSoundOf(action.words));
  } else if (action.verb == "load") {
    module.Load();
    host = Host{};
  } else if (action.verb == "init") {
    module.InitModule();
  } else if (action.verb == "switch") {
    SetFocus(action.words[0]);
    TellFocusChange(host, module);
  } else if (action.verb == "step") {
    TellFocusChange(host, module);
    module.PreStep(std::strtod(action.words[0].c_str(), nullptr), 0.0, 0.0);
  } else if (action.verb == "close") {
    // XRSound ends its session first and destroys its engines, as the host closes down.
    hostsim::EndXRSoundSession();
    module.CloseRenderViewport();
    host = Host{};
  }
}

// Whether anything stands at the log's name.
bool LogIsThere() {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(kLogFileName, ignored));
}

// The log file's lines, or a message that says why it cannot be compared.
bool ReadLog(std::vector<std::string>& lines, std::string& problem) {
  std::ifstream file(kLogFileName, std::ios::binary);
  if (!file) {
    problem = "there is no log file";
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      problem = "the log does not end with CR LF";
      return false;
    }
    const std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) {
      problem = "a line of the log ends otherwise than with CR LF";
      return false;
    }
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

std::string QuotedListing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += "    \"" + line + "\"\n";
  }
  return text.empty() ? "    (nothing)\n" : text;
}

std::string Describe(const Action& action) {
  return action.words.empty() ? action.verb : action.verb + " " + Joined(action.words);
}

// Every case must check something: one that checks nothing passes whatever the module does.
// The lines before the first case are a case of their own, as the first case starts afresh.
void CheckEveryCaseChecks(const Scenario& scenario) {
  const auto& actions = scenario.actions;
  if (actions.empty()) {
    throw std::runtime_error(scenario.name + ": no case: the file checks nothing");
  }
  auto isCase = [](const Action& action) { return action.verb == "case"; };
  for (auto begin = actions.begin(); begin != actions.end();) {
    const auto end = std::find_if(begin + 1, actions.end(), isCase);
    if (std::none_of(begin, end, [](const Action& action) { return action.checked; })) {
      const std::string what = isCase(*begin) ? "case '" + Describe(*begin).substr(5) + "' checks"
                                              : "the lines before the first case check";
      Fail(scenario.name, begin->line,
           what + " nothing: list the calls of a callback below it ('-' for none), or a log");
    }
    begin = end;
  }
}

std::string Listing(const std::vector<std::string>& calls) {
  if (calls.empty()) {
    return "    (no call)\n";
  }
  std::string text;
  for (const std::string& call : calls) {
    text += "    " + call + "\n";
  }
  return text;
}

bool SameCalls(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  return expected.size() == actual.size() &&
         std::equal(expected.begin(), expected.end(), actual.begin(), SameCall);
}

// Whether a number begins here: a digit, or a sign or point before one.
bool StartsNumber(const char* at) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (digit(at[0])) {
    return true;
  }
  if (at[0] == '.') {
    return digit(at[1]);
  }
  if (at[0] == '-' || at[0] == '+') {
    return digit(at[1]) || (at[1] == '.' && digit(at[2]));
  }
  return false;
}

// The next piece of a trace line: a number, or a run of text up to the next number.
bool NextPiece(const char*& at, std::string& text, double& number) {
  if (*at == '\0') {
    return false;
  }
  if (StartsNumber(at)) {
    char* end = nullptr;
    number = std::strtod(at, &end);
    text.clear();
    at = end;
    return true;
  }
  const char* begin = at;
  while (*at != '\0' && !StartsNumber(at)) {
    ++at;
  }
  text.assign(begin, at);
  return true;
}

}  // namespace

Keyboard KeyboardOf(const std::vector<std::string>& words) {
  Keyboard keyboard;
  std::vector<int>* keys = &keyboard.down;
  for (const std::string& word : words) {
    if (word == kToggled) {
      keys = &keyboard.toggled;
    } else {
      keys->push_back(hostsim::KeyCode(word));
    }
  }
  return keyboard;
}

void PutInWorld(const XRSoundLibrary& library) {
  if (!library.loaded) {
    hostsim::RemoveXRSound();
    return;
  }
  hostsim::XRSoundOptions options;
  options.exportsEngineRequest = library.exportsEngineRequest;
  options.handsOutEngine = library.handsOutEngine;
  options.unreadableFile = library.unreadableFile;
  hostsim::InstallXRSound(options);
}

void PutInWorld(const SoundLibrary& library) {
  if (!library.loaded) {
    hostsim::RemoveSoundLibrary();
    return;
  }
  hostsim::SoundLibraryOptions options;
  options.missingEntry = library.missingEntry;
  options.clientId = library.clientId;
  hostsim::InstallSoundLibrary(options);
}

Scenario Parse(std::istream& text, const std::string& name) {
  Scenario scenario;
  scenario.name = name;
  int lineNumber = 0;
  std::set<std::string> made;
  for (std::string raw; std::getline(text, raw);) {
    ++lineNumber;
    // A file saved with a byte-order mark: the mark is no word.
    if (lineNumber == 1 && raw.rfind(kByteOrderMark, 0) == 0) {
      raw.erase(0, std::char_traits<char>::length(kByteOrderMark));
    }
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) {
      continue;
    }
    const bool indented = raw[0] == ' ' || raw[0] == '\t';
    if (indented) {
      if (scenario.actions.empty() || !TakesExpectations(scenario.actions.back().verb)) {
        Fail(name, lineNumber, "an expectation must follow init, step, close, switch or log");
      }
      Action& callback = scenario.actions.back();
      if (line == "-") {
        if (!callback.expected.empty()) {
          Fail(name, lineNumber, "'-' (no call) after expected calls");
        }
        callback.checked = true;
        continue;
      }
      if (callback.checked && callback.expected.empty()) {
        Fail(name, lineNumber, "an expected call after '-' (no call)");
      }
      if (callback.verb == "log" &&
          (line.size() < 2 || line.front() != '"' || line.back() != '"')) {
        Fail(name, lineNumber, "a log line stands in double quotes");
      }
      callback.checked = true;
      callback.expected.push_back(callback.verb == "log" ? line.substr(1, line.size() - 2) : line);
      continue;
    }
    std::vector<std::string> words = Words(line);
    Action action;
    action.verb = words.front();
    action.words.assign(words.begin() + 1, words.end());
    action.line = lineNumber;
    CheckAction(action, name);
    CheckFocus(action, made, name);
    scenario.actions.push_back(std::move(action));
  }
  for (const Action& action : scenario.actions) {
    if (action.verb == "log" && !action.checked) {
      Fail(name, action.line, "log without the lines it must hold (\"-\" for no file)");
    }
  }
  CheckEveryCaseChecks(scenario);
  return scenario;
}

Scenario ParseFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error(path + ": cannot be read");
  }
  const auto slash = path.find_last_of("/\\");
  return Parse(file, slash == std::string::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> Run(const Scenario& scenario, Module& module,
                             const std::set<CallKind>& observable) {
  std::vector<std::string> failures;
  // A case removes the log its run made; one that was there before is not the run's to remove.
  const bool logWasThere = LogIsThere();
  hostsim::ResetWorld();
  module.Load();
  Host host;
  std::set<CallKind> shown = KindNames().at("all");
  std::string where = scenario.name;
  for (const Action& action : scenario.actions) {
    if (ApplyToWorld(action, shown)) {
      continue;
    }
    if (action.verb == "case" && logWasThere) {
      failures.push_back(scenario.name + ":" + std::to_string(action.line) + ": " + kLogFileName +
                         " was in the working directory before the run, and a case starts "
                         "without a log: move it away, or run in a folder of its own");
      return failures;
    }
    if (action.verb == "case") {
      where = scenario.name + " (" + Describe(action).substr(5) + ")";
      shown = KindNames().at("all");
    }
    if (action.verb == "log" && action.checked) {
      const std::string at = where + ":" + std::to_string(action.line) + ": log";
      std::vector<std::string> lines;
      std::string problem;
      const bool exists = ReadLog(lines, problem);
      if (action.expected.empty()) {
        if (std::ifstream(kLogFileName)) {
          failures.push_back(at + ": there is a log file");
        }
      } else if (!exists) {
        failures.push_back(at + ": " + problem);
      } else if (lines != action.expected) {
        failures.push_back(at + "\n  expected:\n" + QuotedListing(action.expected) + "  found:\n" +
                           QuotedListing(lines));
      }
      continue;
    }
    hostsim::ClearTrace();
    CallModule(action, module, host);
    for (const std::string& fault : hostsim::Faults()) {
      failures.push_back(where + ":" + std::to_string(action.line) + ": " + Describe(action) +
                         ": " + fault);
    }
    if (!action.checked) {
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& call : action.expected) {
      const CallKind kind = KindOf(call);
      if (!shown.count(kind)) {
        failures.push_back(where + ":" + std::to_string(action.line) + ": " + Describe(action) +
                           ": expects a call of a kind not shown: " + call);
      } else if (observable.count(kind)) {
        expected.push_back(call);
      }
    }
    std::vector<std::string> actual;
    for (const hostsim::Call& call : hostsim::Trace()) {
      if (shown.count(call.kind) && observable.count(call.kind)) {
        actual.push_back(call.text);
      }
    }
    if (!SameCalls(expected, actual)) {
      failures.push_back(where + ":" + std::to_string(action.line) + ": " + Describe(action) +
                         "\n  expected:\n" + Listing(expected) + "  made:\n" + Listing(actual));
    }
  }
  return failures;
}

CallKind KindOf(const std::string& call) {
  const std::string function = call.substr(0, call.find('('));
  const std::string method = function.substr(function.find('.') + 1);
  if (function.rfind("oapiGet", 0) == 0) {
    return CallKind::Focus;
  }
  if (method == "GetSlipAngle") {
    return CallKind::Slip;
  }
  if (method == "SetThrusterGroupLevel" || method == "SetControlSurfaceLevel") {
    return CallKind::Level;
  }
  if (function == "GetKeyState") {
    return CallKind::Key;
  }
  // The look-ups in the host's own module belong to its annotations.
  if (call.rfind("GetModuleHandleA(NULL)", 0) == 0 ||
      call.rfind("GetProcAddress(Orbiter.exe,", 0) == 0 ||
      function.find("Annotation") != std::string::npos) {
    return CallKind::Annotation;
  }
  if (function == "GetModuleHandleA" || function == "GetProcAddress") {
    return CallKind::Module;
  }
  return CallKind::Sound;
}

bool SameCall(const std::string& expected, const std::string& actual) {
  const char* left = expected.c_str();
  const char* right = actual.c_str();
  std::string leftText;
  std::string rightText;
  double leftNumber = 0.0;
  double rightNumber = 0.0;
  while (true) {
    const bool moreLeft = NextPiece(left, leftText, leftNumber);
    const bool moreRight = NextPiece(right, rightText, rightNumber);
    if (!moreLeft || !moreRight) {
      return moreLeft == moreRight;
    }
    if (leftText != rightText) {
      return false;
    }
    if (leftText.empty()) {
      const double scale = std::max({1.0, std::fabs(leftNumber), std::fabs(rightNumber)});
      if (!(std::fabs(leftNumber - rightNumber) <= 1e-12 * scale)) {
        return false;
      }
    }
  }
}

}  // namespace scenario
