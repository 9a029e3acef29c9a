#include "support/linux_module.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "hostsim/module_load.h"
#include "plugin/callbacks.h"

namespace yawkeep_test {

void LinuxModule::SetSoundLibrary(const scenario::SoundLibrary& library) {
  scenario::PutInWorld(library);
}

void LinuxModule::Load() { hostsim::LoadModuleAfresh(); }

void LinuxModule::InitModule() { ::InitModule(nullptr); }

void LinuxModule::PreStep(double simt, double simdt, double mjd) { opcPreStep(simt, simdt, mjd); }

void LinuxModule::CloseRenderViewport() { opcCloseRenderViewport(); }

const std::set<hostsim::CallKind>& EveryKind() {
  using hostsim::CallKind;
  static const std::set<CallKind> kinds = {CallKind::Focus, CallKind::Slip,   CallKind::Key,
                                           CallKind::Level, CallKind::Module, CallKind::Sound};
  return kinds;
}

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path().string()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "yawkeep-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace yawkeep_test
