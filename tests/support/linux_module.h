// The module as the Linux stand-in host loads it: linked in, its state renewed on each load.
#pragma once

#include <set>

#include "hostsim/world.h"
#include "scenario/run.h"

namespace yawkeep_test {

class LinuxModule : public scenario::Module {
 public:
  void SetSoundLibrary(const scenario::SoundLibrary& library) override;
  void SetXRSound(const scenario::XRSoundLibrary& library) override;
  void Load() override;
  void InitModule() override;
  void PreStep(double simt, double simdt, double mjd) override;
  void CloseRenderViewport() override;
  void FocusChanged(void* newFocus, void* oldFocus) override;
};

// The Linux stand-in host sees every kind of call.
const std::set<hostsim::CallKind>& EveryKind();

}  // namespace yawkeep_test
