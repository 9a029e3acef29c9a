// Writes the fuzzer's seed corpus: every case of the scenario files given, turned into host
// events, and a few inputs that no scenario reaches (the log's cap, a hostile working
// directory). Expectations in the scenarios are left out: the fuzzer has its own checks.
//
//   scenario_seeds OUTPUT_DIRECTORY SCENARIO_FILE...
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/host_events.h"
#include "output_file.h"
#include "scenario/read.h"

namespace fs = std::filesystem;
using host_events::DirectoryChange;
using host_events::Writer;

namespace {

double Number(const std::string& word) { return std::strtod(word.c_str(), nullptr); }

// The scenario's objects, mapped onto the fuzzer's world as they first appear: vessels onto
// its vessels in turn, every object without a vessel interface onto its one object.
class Names {
 public:
  int Vessel(const std::string& name) {
    const auto found = vessels_.find(name);
    if (found != vessels_.end()) {
      return found->second;
    }
    const int index = static_cast<int>(vessels_.size() % host_events::kVessels.size());
    vessels_[name] = index;
    return index;
  }
  void Object(const std::string& name) { objects_.insert(name); }
  int FocusTarget(const std::string& name) {
    if (name == "none") {
      return host_events::kFocusNone;
    }
    return objects_.count(name) ? host_events::kFocusObject : 2 + Vessel(name);
  }

 private:
  std::map<std::string, int> vessels_;
  std::set<std::string> objects_;
};

void Slips(Writer& seed, int vessel, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    seed.Slip(vessel, Number(values[i]), i > 0);
  }
}

// The keys held down: the fuzzer's keyboard has no toggle states.
std::uint8_t KeyMask(const std::vector<std::string>& words) {
  std::uint8_t mask = 0;
  for (const int key : scenario::KeyboardOf(words).down) {
    for (std::size_t bit = 0; bit < host_events::kKeys.size(); ++bit) {
      if (host_events::kKeys[bit] == key) {
        mask |= static_cast<std::uint8_t>(1u << bit);
      }
    }
  }
  return mask;
}

// sound absent | sound complete [id N] | sound without ENTRY [id N], as the reader reads it.
void Sound(Writer& seed, const std::vector<std::string>& words) {
  const scenario::SoundLibrary library = scenario::SoundLibraryOf(words);
  int kind = library.loaded ? host_events::kSoundComplete : host_events::kSoundAbsent;
  for (std::size_t i = 0; i < host_events::kEntryPoints.size(); ++i) {
    if (library.missingEntry == host_events::kEntryPoints[i]) {
      kind = 2 + static_cast<int>(i);
    }
  }
  seed.Sound(kind, library.clientId);
}

// xrsound absent | xrsound engine [unreadable FILE] | xrsound null | xrsound without REQUEST.
// A file that is none of the voices' leaves every load readable.
void XRSound(Writer& seed, const std::vector<std::string>& words) {
  int kind = host_events::kXRSoundEngine;
  if (words[0] == "absent") {
    kind = host_events::kXRSoundAbsent;
  } else if (words[0] == "null") {
    kind = host_events::kXRSoundNull;
  } else if (words[0] == "without") {
    kind = host_events::kXRSoundWithoutRequest;
  } else if (words.size() == 3) {
    for (std::size_t i = 0; i < host_events::kVoiceFiles.size(); ++i) {
      if (words[2] == host_events::kVoiceFiles[i]) {
        kind = host_events::kXRSoundUnreadable + static_cast<int>(i);
      }
    }
  }
  seed.XRSound(kind);
}

// host graphics | host console | host without annotations | host keeping annotations.
void AnnotationHost(Writer& seed, const std::vector<std::string>& words) {
  const std::map<std::string, int> hosts = {
      {"graphics", 0}, {"console", 1}, {"without", 2}, {"keeping", 3}};
  seed.Notes(hosts.at(words[0]));
}

void Convert(const scenario::Action& action, Names& names, Writer& seed) {
  const std::string& verb = action.verb;
  const std::vector<std::string>& words = action.words;
  if (verb == "vessel") {
    const int vessel = names.Vessel(words[0]);
    if (words.size() > 2) {
      Slips(seed, vessel, {words.begin() + 2, words.end()});
    }
  } else if (verb == "object") {
    names.Object(words[0]);
  } else if (verb == "slip") {
    Slips(seed, names.Vessel(words[0]), {words.begin() + 1, words.end()});
  } else if (verb == "focus") {
    seed.Focus(names.FocusTarget(words[0]));
  } else if (verb == "switch") {
    seed.Switch(names.FocusTarget(words[0]));
  } else if (verb == "keys") {
    seed.Keys(KeyMask(words));
  } else if (verb == "step") {
    seed.Step(Number(words[0]));
  } else if (verb == "close") {
    seed.Close();
  } else if (verb == "init") {
    seed.Init();
  } else if (verb == "load") {
    seed.Load();
  } else if (verb == "sound") {
    Sound(seed, words);
  } else if (verb == "xrsound") {
    XRSound(seed, words);
  } else if (verb == "host") {
    AnnotationHost(seed, words);
  }
}

// Written as the tools write their outputs: a device or a FIFO in place, and a failed write is
// an error.
void WriteSeed(const fs::path& path, const Writer& seed) {
  fly::OutputFile file(path.string());
  file.Start();
  file.Write(seed.bytes());
  if (!file.Close()) {
    throw std::runtime_error(file.Problem());
  }
}

// One seed for each case of the scenario.
int WriteScenarioSeeds(const fs::path& output, const std::string& file) {
  const scenario::Scenario script = scenario::ParseFile(file);
  const std::string stem = fs::path(file).stem().string();
  int written = 0;
  Writer seed;
  Names names;
  auto flush = [&] {
    if (!seed.bytes().empty()) {
      WriteSeed(output / (stem + "-" + std::to_string(++written)), seed);
    }
    seed = Writer{};
    names = Names{};
  };
  for (const scenario::Action& action : script.actions) {
    if (action.verb == "case") {
      flush();
    }
    Convert(action, names, seed);
  }
  flush();
  return written;
}

// Sessions past the log's cap of 101 entries for each load, with the library changing.
Writer PastTheCap() {
  Writer seed;
  seed.Focus(2);
  seed.Slip(0, 0.05, false);
  for (int session = 0; session < 105; ++session) {
    seed.Sound(session % host_events::kSoundKinds, session);
    seed.Step(0.1 * session);
    seed.Close();
  }
  seed.Load();
  seed.Step(0.0);
  return seed;
}

// Another writer, a directory in the log's place and a removed log, between sessions in Rcs.
Writer HostileDirectory() {
  Writer seed;
  seed.Focus(2);
  seed.Slip(0, 0.05, false);
  seed.Keys(0x03);
  const DirectoryChange changes[] = {DirectoryChange::ForeignLine, DirectoryChange::DirectoryLog,
                                     DirectoryChange::RemoveLog, DirectoryChange::ForeignLine};
  for (const DirectoryChange change : changes) {
    seed.Directory(change);
    seed.Step(0.5);
    seed.Step(0.6);
    seed.Close();
  }
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  // An empty name, what an unset variable gives, names no directory or file.
  bool named = argc >= 2;
  for (int i = 1; i < argc; ++i) {
    named = named && *argv[i];
  }
  if (!named) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY SCENARIO_FILE... (no name empty)\n", argv[0]);
    return 2;
  }
  try {
    const fs::path output = argv[1];
    fs::create_directories(output);
    int written = 0;
    for (int i = 2; i < argc; ++i) {
      written += WriteScenarioSeeds(output, argv[i]);
    }
    WriteSeed(output / "past-the-cap", PastTheCap());
    WriteSeed(output / "hostile-directory", HostileDirectory());
    std::printf("%d seeds from scenarios, 2 more\n", written);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
