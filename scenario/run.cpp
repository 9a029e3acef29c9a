/*
 * Runs a scenario's actions against a module and gathers the mismatches as messages. Run hands
 * each action first to ApplyToWorld, which sets up the world or the shown kinds; any other is a
 * log comparison or goes to CallModule, after which the world's faults and trace are read. Trace
 * and expectations are narrowed to the same kinds before they are compared. The Host carries the
 * focus last told to the module from action to action, and the log file is sought in the working
 * directory.
 */
#include "scenario/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostsim/annotations.h"
#include "hostsim/sound_library.h"
#include "hostsim/xrsound_library.h"
#include "scenario/compare.h"

namespace scenario {
namespace {

using hostsim::CallKind;

constexpr const char* kLogFileName = "OrbiterSound_Log.txt";

// The first value becomes the current reading and the others queue behind it: "slip A 1 2 3" sets
// 1 and queues 2 and 3. The list must not be empty.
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
    // words[1] is "slip" here, so the readings start at the third word. A vessel line without them
    // sets no reading.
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
    // A "keys" line states the whole keyboard; without this, keys of an earlier line would stay
    // down or toggled.
    hostsim::ReleaseAllKeys();
    for (const int key : keyboard.down) {
      hostsim::SetKeyDown(key, true);
    }
    for (const int key : keyboard.toggled) {
      hostsim::SetKeyToggled(key, true);
    }
  } else if (action.verb == "host") {
    hostsim::SetAnnotationHost(AnnotationHostOf(words));
  } else if (action.verb == "show") {
    // Replaces the earlier set: after "show slip", a line "show keys" shows keys alone.
    shown = ShownKinds(words);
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
  // Only the end result counts: a focus that moved from A to B and back to A since the last
  // telling is not reported. The first focus of a session is told with null as the old one.
  if (focus != host.lastFocus) {
    module.FocusChanged(focus, host.lastFocus);
    host.lastFocus = focus;
  }
}

void CallModule(const Action& action, Module& module, Host& host) {
  if (action.verb == "case") {
    // The case's world, log and libraries are put in their starting state before Load, so that the
    // fresh module meets nothing of the case before. The focus last told is forgotten with them.
    hostsim::ResetWorld();
    std::remove(kLogFileName);
    module.SetSoundLibrary(SoundLibrary{});
    module.SetXRSound(XRSoundLibrary{});
    module.Load();
    host = Host{};
  } else if (action.verb == "sound") {
    module.SetSoundLibrary(SoundLibraryOf(action.words));
  } else if (action.verb == "xrsound") {
    module.SetXRSound(XRSoundLibraryOf(action.words));
  } else if (action.verb == "load") {
    // World and libraries stay as they are, but the new load has been told of no focus, so the
    // next step tells it again.
    module.Load();
    host = Host{};
  } else if (action.verb == "init") {
    module.InitModule();
  } else if (action.verb == "switch") {
    SetFocus(action.words[0]);
    TellFocusChange(host, module);
  } else if (action.verb == "step") {
    // Comes before the step, so a focus line written above it reaches the module first, and that
    // call counts among the calls of this step.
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
  // symlink_status does not follow a link, so a link whose target is missing counts as something
  // there too.
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(kLogFileName, ignored));
}

// The log file's lines, or a message that says why it cannot be compared.
bool ReadLog(std::vector<std::string>& lines, std::string& problem) {
  // Binary mode keeps the line ends as they are in the file; text mode on Windows would turn CR LF
  // into LF and the check below would fail.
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
    // The search was for the pair, so a single CR or LF is still inside: "a\nb\r\n" gives one line
    // with an LF in it and is refused. An empty file passes with no lines.
    if (line.find_first_of("\r\n") != std::string::npos) {
      problem = "a line of the log ends otherwise than with CR LF";
      return false;
    }
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

// The quotes make spaces at the end of a log line visible in the message.
std::string QuotedListing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += "    \"" + line + "\"\n";
  }
  return text.empty() ? "    (nothing)\n" : text;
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

}  // namespace

// An add-on that is not loaded is removed, and its other fields are not looked at.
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

// Returns one message for each failure, and an empty list when the scenario passes. Kinds missing
// from observable are left out of the comparison on both sides.
std::vector<std::string> Run(const Scenario& scenario, Module& module,
                             const std::set<CallKind>& observable) {
  std::vector<std::string> failures;
  // A case removes the log its run made; one that was there before is not the run's to remove.
  const bool logWasThere = LogIsThere();
  // The lines before the first case need a world and a loaded module as well.
  hostsim::ResetWorld();
  module.Load();
  Host host;
  std::set<CallKind> shown = ShownKinds({"all"});
  std::string where = scenario.name;
  for (const Action& action : scenario.actions) {
    if (ApplyToWorld(action, shown)) {
      continue;
    }
    // Must stand before CallModule, which deletes the log at a case line. Returning here leaves
    // the file that was found untouched.
    if (action.verb == "case" && logWasThere) {
      failures.push_back(scenario.name + ":" + std::to_string(action.line) + ": " + kLogFileName +
                         " was in the working directory before the run, and a case starts "
                         "without a log: move it away, or run in a folder of its own");
      return failures;
    }
    if (action.verb == "case") {
      where = scenario.name + " (" + Describe(action).substr(5) + ")";
      shown = ShownKinds({"all"});
    }
    if (action.verb == "log" && action.checked) {
      const std::string at = where + ":" + std::to_string(action.line) + ": log";
      std::vector<std::string> lines;
      std::string problem;
      const bool exists = ReadLog(lines, problem);
      // The log was expected with "-", so the file must not exist; an empty one is a failure too.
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
    // Leaves in the trace only what this action causes, so calls of an unchecked action do not
    // show up in the next comparison.
    hostsim::ClearTrace();
    CallModule(action, module, host);
    // Faults count for unchecked actions too, so this comes before the test of checked.
    for (const std::string& fault : hostsim::Faults()) {
      failures.push_back(where + ":" + std::to_string(action.line) + ": " + Describe(action) +
                         ": " + fault);
    }
    if (!action.checked) {
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& call : action.expected) {
      // The kind of an expected line comes from its text, that of a made call from the trace.
      // KindOf has to agree with the recorded kinds, or a call is dropped from one side only.
      const CallKind kind = KindOf(call);
      // An expected kind that is not shown could never be matched, so it is reported as a failure:
      // under "show slip", for example, an expected GetKeyState line.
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

}  // namespace scenario
