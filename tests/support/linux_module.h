// The module as the Linux stand-in host loads it: linked in, its state renewed on each load.
#pragma once

#include <set>
#include <string>

#include "hostsim/world.h"
#include "scenario/scenario.h"

namespace yawkeep_test {

class LinuxModule : public scenario::Module {
 public:
  void SetSoundLibrary(const scenario::SoundLibrary& library) override;
  void Load() override;
  void InitModule() override;
  void PreStep(double simt, double simdt, double mjd) override;
  void CloseRenderViewport() override;
};

// The Linux stand-in host sees every kind of call.
const std::set<hostsim::CallKind>& EveryKind();

// Makes a new empty directory the working directory for as long as it lives, so that the log
// file the module writes lands there; removes it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace yawkeep_test
