// The scenario runner: a scenario's actions played against the module in the stand-in world,
// each checked callback's calls and each log compared with what the scenario expects.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "hostsim/world.h"
#include "scenario/read.h"

namespace scenario {

// Puts the library into the stand-in world, or takes it out, so that the world answers its
// entry points as the scenario asks. Every stand-in host does this behind its own library.
void PutInWorld(const SoundLibrary& library);
void PutInWorld(const XRSoundLibrary& library);

// The module under test, as the host sees it.
class Module {
 public:
  virtual ~Module() = default;
  // Puts the stand-in sound library into the process, or takes it out.
  virtual void SetSoundLibrary(const SoundLibrary& library) = 0;
  // Puts the stand-in XRSound add-on into the process, or takes it out.
  virtual void SetXRSound(const XRSoundLibrary& library) = 0;
  // A fresh load of the module.
  virtual void Load() = 0;
  virtual void InitModule() = 0;
  virtual void PreStep(double simt, double simdt, double mjd) = 0;
  virtual void CloseRenderViewport() = 0;
  // opcFocusChanged, with the world's object handles.
  virtual void FocusChanged(void* newFocus, void* oldFocus) = 0;
};

// Runs the scenario against the module in a fresh stand-in world and returns one message for
// every expectation that failed; empty when the scenario passes. Only calls of the observable
// kinds are compared. The sound log is the one in the current working directory; a case starts
// by removing the log that the run made. A log that was there before the run keeps every byte:
// a case then fails, and the run stops there.
std::vector<std::string> Run(const Scenario& scenario, Module& module,
                             const std::set<hostsim::CallKind>& observable);

}  // namespace scenario
