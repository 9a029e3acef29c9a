#include "fuzz/host_run.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "fuzz/host_events.h"
#include "fuzz/invariants.h"
#include "hostsim/annotations.h"
#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/sound_library.h"
#include "hostsim/world.h"
#include "hostsim/xrsound_library.h"
#include "plugin/callbacks.h"
#include "plugin/module_state.h"

namespace host_run {
namespace {

namespace fs = std::filesystem;
using host_events::DirectoryChange;
using host_events::Event;
using host_events::Opcode;

constexpr const char* kLogFileName = "OrbiterSound_Log.txt";
constexpr int kEntriesPerLoad = 101;

std::string& ScratchPath() {
  static std::string path;
  return path;
}

void RemoveScratchDirectory() {
  std::error_code ignored;
  fs::remove_all(ScratchPath(), ignored);
}

std::string Describe(const Event& event) {
  switch (event.opcode) {
    case Opcode::Step:
      return "step " + hostsim::FormatNumber(event.number);
    case Opcode::Close:
      return "close";
    case Opcode::Init:
      return "init";
    case Opcode::Load:
      return "load";
    case Opcode::Focus:
      return "focus " + std::to_string(event.choice);
    case Opcode::Switch:
      return "switch " + std::to_string(event.choice);
    case Opcode::Slip:
    case Opcode::QueueSlip:
      return std::string(event.opcode == Opcode::Slip ? "slip " : "queued slip ") +
             host_events::kVessels[event.choice] + " " + hostsim::FormatNumber(event.number);
    case Opcode::Keys:
      return "keys " + std::to_string(event.keys);
    case Opcode::Sound:
      return "sound " + std::to_string(event.choice) + " id " + std::to_string(event.clientId);
    case Opcode::Directory:
      return "directory " + std::to_string(event.choice);
    case Opcode::XRSound:
      return "xrsound " + std::to_string(event.choice);
    case Opcode::Notes:
      return "annotations " + std::to_string(event.choice);
    case Opcode::Count:
      break;
  }
  return "?";
}

std::string Named(const std::string& object) { return object.empty() ? "null" : object; }

// What the mode line must show in the module's current mode.
std::string ModeText() {
  switch (moduleState.mode) {
    case Rcs:
      return "Yawkeep: RCS";
    case RudderOnly:
      return "Yawkeep: rudder only";
    case RudderAndRcs:
      return "Yawkeep: rudder and RCS";
    case Unset:
    case Off:
      break;
  }
  return "";
}

constexpr hostsim::AnnotationHost kAnnotationHosts[] = {
    hostsim::AnnotationHost::Graphics, hostsim::AnnotationHost::Console,
    hostsim::AnnotationHost::Without, hostsim::AnnotationHost::Keeping};

// What another program does to the working directory.
void ChangeDirectory(DirectoryChange change) {
  std::error_code ignored;
  switch (change) {
    case DirectoryChange::ForeignLine:
      if (!fs::is_directory(kLogFileName, ignored)) {
        std::ofstream(kLogFileName, std::ios::binary | std::ios::app) << "another writer\r\n";
      }
      break;
    case DirectoryChange::DirectoryLog:
      fs::remove_all(kLogFileName, ignored);
      fs::create_directory(kLogFileName, ignored);
      break;
    case DirectoryChange::RemoveLog:
    case DirectoryChange::Count:
      fs::remove_all(kLogFileName, ignored);
      break;
  }
}

// The host as the events script it, and what the checks must know of the past.
class HostRun {
 public:
  HostRun() {
    hostsim::ResetWorld();
    // The add-on keeps its engines apart from the world: none is left from an earlier run.
    hostsim::RemoveXRSound();
    hostsim::LoadModuleAfresh();
    ChangeDirectory(DirectoryChange::RemoveLog);
    for (const char* vessel : host_events::kVessels) {
      hostsim::AddVessel(vessel);
    }
    hostsim::AddObject(host_events::kObject);
  }

  std::vector<std::string> Apply(const Event& event) {
    if (event.opcode == Opcode::Directory) {
      ChangeDirectory(static_cast<DirectoryChange>(event.choice));
      return {};
    }
    const invariants::LogState before = invariants::ReadLog(&log_);
    hostsim::ClearTrace();
    std::optional<std::string> entry;
    std::vector<std::string> problems;
    if (event.opcode == Opcode::Step) {
      entry = StartSessionIfDue();
      problems = TellFocusChange();
      hostsim::ClearTrace();
      opcPreStep(event.number, 0.0, 0.0);
      const auto stepProblems =
          invariants::CheckStep(hostsim::Trace(), hostsim::LevelCalls(), FocusVessel(), session_);
      problems.insert(problems.end(), stepProblems.begin(), stepProblems.end());
      driven_ = invariants::DrivenAfterStep(driven_, FocusVessel(), hostsim::LevelCalls());
    } else if (event.opcode == Opcode::Switch) {
      SetFocus(event.choice);
      problems = TellFocusChange();
    } else {
      ApplyToHost(event);
      CheckCloseCalls(event, problems);
    }
    const auto lineProblems =
        invariants::CheckModeLine(hostsim::Trace(), line_, HostShowsLines(), ModeText());
    problems.insert(problems.end(), lineProblems.begin(), lineProblems.end());
    const auto faults = invariants::CheckFaults(hostsim::Faults());
    problems.insert(problems.end(), faults.begin(), faults.end());
    log_ = invariants::ReadLog(entry ? nullptr : &before);
    const auto logProblems = invariants::CheckLog(before, log_, entry);
    problems.insert(problems.end(), logProblems.begin(), logProblems.end());
    return problems;
  }

 private:
  // Outside a step the module calls nothing, but for the close of a session, which deletes the
  // annotation that this session's create gave, if any, and nothing else.
  void CheckCloseCalls(const Event& event, std::vector<std::string>& problems) {
    std::vector<std::string> expected;
    if (event.opcode == Opcode::Close && line_.given) {
      expected.push_back("oapiDelAnnotation(" + line_.note + ") = " +
                         (annotationHost_ == hostsim::AnnotationHost::Keeping ? "true" : "false"));
    }
    if (event.opcode == Opcode::Close) {
      line_ = invariants::LineSession{};
    }
    std::vector<std::string> made;
    for (const hostsim::Call& call : hostsim::Trace()) {
      made.push_back(call.text);
    }
    if (made != expected) {
      problems.push_back("a call outside a step: " + (made.empty() ? "none" : made.front()) +
                         (expected.empty() ? "" : ", where the close deletes " + expected.front()));
    }
  }

  // Only a host with a graphics client shows the line; one that keeps its annotations past the
  // close shows it too, and answers true when the module deletes it.
  bool HostShowsLines() const {
    return annotationHost_ == hostsim::AnnotationHost::Graphics ||
           annotationHost_ == hostsim::AnnotationHost::Keeping;
  }

  // The first step of a session connects to the sound library, and the connection attempt
  // writes its entry while the load has written fewer than its 101.
  std::optional<std::string> StartSessionIfDue() {
    if (!sessionDue_) {
      return std::nullopt;
    }
    sessionDue_ = false;
    session_ = invariants::SoundSession{};
    PutXRSoundInPlace();
    annotationHost_ = kAnnotationHosts[annotationWanted_];
    hostsim::SetAnnotationHost(annotationHost_);
    if (attemptsThisLoad_ >= kEntriesPerLoad) {
      return std::nullopt;
    }
    ++attemptsThisLoad_;
    return invariants::ConnectionEntry(soundKind_ != host_events::kSoundAbsent,
                                       soundKind_ == host_events::kSoundComplete);
  }

  void ApplyToHost(const Event& event) {
    switch (event.opcode) {
      case Opcode::Close:
        // XRSound destroys its engines as the session ends, and the host its annotations,
        // before the module hears of it.
        hostsim::EndXRSoundSession();
        hostsim::EndAnnotationSession();
        opcCloseRenderViewport();
        EndSession();
        break;
      case Opcode::Init:
        InitModule(nullptr);
        break;
      case Opcode::Load:
        // A module is loaded afresh between runs of the simulator, whose annotations are gone.
        hostsim::ResetAnnotations();
        line_ = invariants::LineSession{};
        hostsim::LoadModuleAfresh();
        EndSession();
        attemptsThisLoad_ = 0;
        break;
      case Opcode::Focus:
        SetFocus(event.choice);
        break;
      case Opcode::Slip:
        hostsim::SetSlip(host_events::kVessels[event.choice], event.number);
        break;
      case Opcode::QueueSlip:
        hostsim::QueueSlip(host_events::kVessels[event.choice], event.number);
        break;
      case Opcode::Keys:
        hostsim::ReleaseAllKeys();
        for (std::size_t bit = 0; bit < host_events::kKeys.size(); ++bit) {
          hostsim::SetKeyDown(host_events::kKeys[bit], (event.keys >> bit) & 1);
        }
        break;
      case Opcode::Sound:
        SetSoundLibrary(event.choice, event.clientId);
        break;
      case Opcode::XRSound:
        xrsoundWanted_ = event.choice;
        break;
      case Opcode::Notes:
        annotationWanted_ = event.choice;
        break;
      case Opcode::Step:
      case Opcode::Directory:
      case Opcode::Switch:
      case Opcode::Count:
        break;
    }
  }

  // The session's end, or a fresh load: the next session starts anew, and the host has told
  // it of no focus yet. The module drives no vessel before its first step.
  void EndSession() {
    sessionDue_ = true;
    toldFocus_ = host_events::kFocusNone;
    toldFocusHandle_ = nullptr;
    driven_.clear();
  }

  void SetFocus(int target) {
    focus_ = target;
    hostsim::SetFocus(TargetName(focus_));
  }

  void SetSoundLibrary(int kind, std::int32_t clientId) {
    soundKind_ = kind;
    if (kind == host_events::kSoundAbsent) {
      hostsim::RemoveSoundLibrary();
      return;
    }
    hostsim::SoundLibraryOptions options;
    options.clientId = clientId;
    if (kind != host_events::kSoundComplete) {
      options.missingEntry = host_events::kEntryPoints[kind - 2];
    }
    hostsim::InstallSoundLibrary(options);
  }

  // As the host does between steps, before the next one or at once while paused, when the
  // focus differs from the one it last told the module of (none at the session's start).
  // Checked on its own, faults included.
  std::vector<std::string> TellFocusChange() {
    if (focus_ == toldFocus_) {
      return {};
    }
    const std::string oldFocus = TargetName(toldFocus_);
    void* const oldHandle = toldFocusHandle_;
    toldFocus_ = focus_;
    toldFocusHandle_ = hostsim::FocusHandle();
    hostsim::ClearTrace();
    opcFocusChanged(toldFocusHandle_, oldHandle);
    auto problems = invariants::CheckFocusChange(hostsim::Trace(), oldFocus, driven_);
    const auto faults = invariants::CheckFaults(hostsim::Faults());
    problems.insert(problems.end(), faults.begin(), faults.end());
    for (std::string& problem : problems) {
      problem = "in opcFocusChanged(" + Named(TargetName(focus_)) + ", " + Named(oldFocus) +
                "): " + problem;
    }
    return problems;
  }

  // XRSound is loaded with the simulator and a module's engine lives for its session, so the
  // add-on that the events ask for comes or goes only as a session starts.
  void PutXRSoundInPlace() {
    if (xrsoundWanted_ == xrsoundInstalled_) {
      return;
    }
    xrsoundInstalled_ = xrsoundWanted_;
    if (xrsoundWanted_ == host_events::kXRSoundAbsent) {
      hostsim::RemoveXRSound();
      return;
    }
    hostsim::XRSoundOptions options;
    options.exportsEngineRequest = xrsoundWanted_ != host_events::kXRSoundWithoutRequest;
    options.handsOutEngine = xrsoundWanted_ != host_events::kXRSoundNull;
    if (xrsoundWanted_ >= host_events::kXRSoundUnreadable) {
      options.unreadableFile =
          host_events::kVoiceFiles[xrsoundWanted_ - host_events::kXRSoundUnreadable];
    }
    hostsim::InstallXRSound(options);
  }

  // The name of the vessel that has the focus; empty when no vessel has it.
  std::string FocusVessel() const {
    const int vessel = focus_ - 2;
    return vessel >= 0 ? host_events::kVessels[vessel] : "";
  }

  // The name of a focus target's object; empty for none.
  static std::string TargetName(int target) {
    if (target == host_events::kFocusNone) {
      return "";
    }
    return target == host_events::kFocusObject ? host_events::kObject
                                               : host_events::kVessels[target - 2];
  }

  int focus_ = host_events::kFocusNone;
  int soundKind_ = host_events::kSoundAbsent;
  int xrsoundWanted_ = host_events::kXRSoundAbsent;
  int xrsoundInstalled_ = host_events::kXRSoundAbsent;
  bool sessionDue_ = true;
  int attemptsThisLoad_ = 0;
  invariants::SoundSession session_;
  int toldFocus_ = host_events::kFocusNone;  // the focus the host last told the module of
  void* toldFocusHandle_ = nullptr;          // and its handle
  std::string driven_;                       // the vessel the module drove last, if any
  invariants::LogState log_;                 // as the last event left it
  int annotationWanted_ = 0;  // the annotation host for sessions that start from now on
  hostsim::AnnotationHost annotationHost_ = hostsim::AnnotationHost::Graphics;  // this session's
  invariants::LineSession line_;
};

}  // namespace

void MakeScratchDirectory() {
  std::string pattern = (hostsim::TemporaryDirectory().path / "yawkeep-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  ScratchPath() = pattern;
  std::atexit(RemoveScratchDirectory);
}

std::vector<std::string> Run(const std::uint8_t* data, std::size_t size) {
  const fs::path previous = fs::current_path();
  fs::current_path(ScratchPath());
  std::vector<std::string> problems;
  HostRun host;
  host_events::Reader reader(data, size);
  Event event;
  for (int index = 0; problems.empty() && reader.Next(event); ++index) {
    problems = host.Apply(event);
    for (std::string& problem : problems) {
      problem = "event " + std::to_string(index) + " (" + Describe(event) + "): " + problem;
    }
  }
  fs::current_path(previous);
  return problems;
}

}  // namespace host_run
