/*
 * Turns a scenario's text into a list of actions and refuses it at the first mistake found. Parse
 * reads line by line: an unindented line becomes an action, checked at once by CheckAction and
 * CheckFocus, and an indented line is added to the expectations of the action before it. Checks
 * that need the whole text, on logs and on cases, run after the last line. The functions from
 * KeyboardOf on give a line's words their meaning and rely on those checks, so they index words
 * without testing again; a change to a line's grammar must be made in both places.
 */
#include "scenario/read.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace scenario {
namespace {

using hostsim::CallKind;

// One table serves both the check of a "show" line and ShownKinds, so a name added here is
// accepted and understood at once. "all" is written out, so a new kind must be added to it by hand
// if it is to be shown by default.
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

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's

bool IsCallback(const std::string& verb) {
  return verb == "init" || verb == "step" || verb == "close" || verb == "switch";
}

// Lines that take indented expectations below them.
bool TakesExpectations(const std::string& verb) { return IsCallback(verb) || verb == "log"; }

// Carriage return is among the characters removed, so a line that ended with CR LF reads like one
// that ended with LF. A blank line gives an empty string.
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

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
  throw std::runtime_error(where + ":" + std::to_string(line) + ": " + what);
}

double Number(const std::string& word, const std::string& where, int line) {
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // The whole word must be read: "1.5x" stops at the x and is refused. An empty word needs its own
  // test, because there end already points at the terminator.
  if (word.empty() || *end != '\0') {
    Fail(where, line, "not a number: " + word);
  }
  return value;
}

// A client id as GetMFDId hands it out: an int, written as one.
int WholeNumber(const std::string& word, const std::string& where, int line) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number. The comparison with INT_MIN and INT_MAX covers platforms whose long is wider
  // than int.
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    Fail(where, line, "not a whole number: " + word);
  }
  return static_cast<int>(value);
}

void CheckArity(const Action& action, std::size_t least, std::size_t most,
                const std::string& where) {
  const std::size_t count = action.words.size();
  if (count < least || count > most) {
    Fail(where, action.line, "wrong number of words after '" + action.verb + "'");
  }
}

// sound absent | sound complete [id N] | sound without ENTRY [id N]
void CheckSound(const Action& action, const std::string& where) {
  const auto& words = action.words;
  const bool absent = words.size() == 1 && words[0] == "absent";
  // The index at which "id" may stand: 1 in "complete id 7", 2 in "without ENTRY id 7", where the
  // entry's name comes first. SoundLibraryOf counts the same way.
  const std::size_t idAt = !words.empty() && words[0] == "without" ? 2 : 1;
  // Either nothing follows the library's description or exactly two words do, the first of them
  // "id". The size is tested before words[idAt] is read.
  const bool loaded = !words.empty() && (words[0] == "complete" || words[0] == "without") &&
                      words.size() >= idAt &&
                      (words.size() == idAt || (words.size() == idAt + 2 && words[idAt] == "id"));
  if (!absent && !loaded) {
    Fail(where, action.line,
         "expected: sound absent | sound complete [id N] | "
         "sound without ENTRY [id N]");
  }
  if (loaded && words.size() == idAt + 2) {
    WholeNumber(words[idAt + 1], where, action.line);
  }
}

constexpr const char* kEngineRequest = "GetModuleXRSoundEngineInstance";

// xrsound absent | xrsound engine [unreadable FILE] | xrsound null | xrsound without REQUEST
void CheckXRSound(const Action& action, const std::string& where) {
  const auto& words = action.words;
  // The count is compared first, so words[0] is not read on a line without words. FILE is a single
  // word: a file name with a space makes four words and is refused.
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

// The keys are the line's words joined by single spaces, so "without annotations" is one key, and
// extra spaces in the scenario make no difference.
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
  // The word may stand once at most and needs a key after it. A "keys" line with no words passes,
  // and leaves every key up.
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
    // A name alone is enough, but "slip" needs at least one reading: "vessel A slip" has two words
    // and is refused. SetSlips relies on this, as it takes the first reading without a test.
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
    // Called only for its check; the value is dropped, and the word is converted again when the
    // step runs.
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
    // The log's lines stand indented below it, so the line itself takes no words.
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
  // The names made so far belong to one case. They are forgotten at the next one because the world
  // is emptied there, so a focus on an object of the case before is refused.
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

// Every case must check something: one that checks nothing passes whatever the module does.
// The lines before the first case are a case of their own, as the first case starts afresh.
void CheckEveryCaseChecks(const Scenario& scenario) {
  const auto& actions = scenario.actions;
  if (actions.empty()) {
    throw std::runtime_error(scenario.name + ": no case: the file checks nothing");
  }
  auto isCase = [](const Action& action) { return action.verb == "case"; };
  for (auto begin = actions.begin(); begin != actions.end();) {
    // The search starts after begin, since begin may be a case line itself and would be found
    // again, leaving the loop where it stands. Each block runs up to the next case line or the
    // end.
    const auto end = std::find_if(begin + 1, actions.end(), isCase);
    if (std::none_of(begin, end, [](const Action& action) { return action.checked; })) {
      // Describe gives "case TITLE", and substr(5) drops the word and its space.
      const std::string what = isCase(*begin) ? "case '" + Describe(*begin).substr(5) + "' checks"
                                              : "the lines before the first case check";
      Fail(scenario.name, begin->line,
           what + " nothing: list the calls of a callback below it ('-' for none), or a log");
    }
    begin = end;
  }
}

}  // namespace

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
    // Everything from the first # on is a comment, inside double quotes too, so neither an
    // expected call nor an expected log line can contain one.
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) {
      continue;
    }
    // Taken from the raw line, as trimming has removed the indentation from the other. The
    // byte-order mark had to go first, or it would hide the indentation of the first line.
    const bool indented = raw[0] == ' ' || raw[0] == '\t';
    if (indented) {
      // Expectations belong to the action read last, so a line such as "keys" between a step and
      // its expected calls makes them an error.
      if (scenario.actions.empty() || !TakesExpectations(scenario.actions.back().verb)) {
        Fail(name, lineNumber, "an expectation must follow init, step, close, switch or log");
      }
      Action& callback = scenario.actions.back();
      if (line == "-") {
        if (!callback.expected.empty()) {
          Fail(name, lineNumber, "'-' (no call) after expected calls");
        }
        // Checked with an empty list means that no call may be made. An action left unchecked runs
        // too, but its calls are not compared.
        callback.checked = true;
        continue;
      }
      // This pair of values arises only from an earlier "-", which says that nothing is expected.
      if (callback.checked && callback.expected.empty()) {
        Fail(name, lineNumber, "an expected call after '-' (no call)");
      }
      // The size is tested because a lone quote would be both the first and the last character.
      if (callback.verb == "log" &&
          (line.size() < 2 || line.front() != '"' || line.back() != '"')) {
        Fail(name, lineNumber, "a log line stands in double quotes");
      }
      callback.checked = true;
      // Only the outer quotes go, so spaces inside them count: the line "a " in quotes is expected
      // with its trailing space.
      callback.expected.push_back(callback.verb == "log" ? line.substr(1, line.size() - 2) : line);
      continue;
    }
    std::vector<std::string> words = Words(line);
    Action action;
    action.verb = words.front();
    action.words.assign(words.begin() + 1, words.end());
    action.line = lineNumber;
    CheckAction(action, name);
    // Must follow CheckAction, which has made sure that the words[0] it reads is there.
    CheckFocus(action, made, name);
    scenario.actions.push_back(std::move(action));
  }
  // Possible only now, since the lines of a log come after the action was stored.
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
  // Messages name the file without its folders. Both separators are looked for, so "a/b.txt" and
  // "a\b.txt" both give "b.txt".
  const auto slash = path.find_last_of("/\\");
  return Parse(file, slash == std::string::npos ? path : path.substr(slash + 1));
}

// Callers cut the first five characters from a described case line, so the verb and one space must
// stay in front.
std::string Describe(const Action& action) {
  return action.words.empty() ? action.verb : action.verb + " " + Joined(action.words);
}

Keyboard KeyboardOf(const std::vector<std::string>& words) {
  Keyboard keyboard;
  // Points at the list being filled, and moves to the other at "toggled": "F11 toggled F12" puts
  // F11 in down and F12 in toggled.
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

// The union of the named kinds, so a kind named twice does no harm. A name that is not in the
// table makes at() throw.
std::set<CallKind> ShownKinds(const std::vector<std::string>& words) {
  std::set<CallKind> shown;
  for (const std::string& kind : words) {
    const auto& kinds = KindNames().at(kind);
    shown.insert(kinds.begin(), kinds.end());
  }
  return shown;
}

hostsim::AnnotationHost AnnotationHostOf(const std::vector<std::string>& words) {
  return AnnotationHosts().at(Joined(words));
}

// sound absent | sound complete [id N] | sound without ENTRY [id N]
SoundLibrary SoundLibraryOf(const std::vector<std::string>& words) {
  SoundLibrary library;
  library.loaded = words[0] != "absent";
  std::size_t idAt = 1;
  if (words[0] == "without") {
    library.missingEntry = words[1];
    idAt = 2;
  }
  // For "without ENTRY id 7" there are 4 words, idAt is 2, and the number is words[3]. Without an
  // id the default of 0 stays.
  if (words.size() == idAt + 2) {
    library.clientId = static_cast<int>(std::strtol(words[idAt + 1].c_str(), nullptr, 10));
  }
  return library;
}

// xrsound absent | xrsound engine [unreadable FILE] | xrsound null | xrsound without REQUEST
XRSoundLibrary XRSoundLibraryOf(const std::vector<std::string>& words) {
  XRSoundLibrary library;
  library.loaded = words[0] != "absent";
  library.exportsEngineRequest = words[0] != "without";
  library.handsOutEngine = words[0] == "engine";
  // Among the accepted forms only "engine unreadable FILE" has three words, so the count alone
  // tells it apart.
  if (words.size() == 3) {
    library.unreadableFile = words[2];
  }
  return library;
}

}  // namespace scenario
