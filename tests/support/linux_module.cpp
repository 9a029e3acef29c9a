#include "support/linux_module.h"

#include "hostsim/annotations.h"
#include "hostsim/module_load.h"
#include "plugin/callbacks.h"

namespace yawkeep_test {

void LinuxModule::SetSoundLibrary(const scenario::SoundLibrary& library) {
  scenario::PutInWorld(library);
}

void LinuxModule::SetXRSound(const scenario::XRSoundLibrary& library) {
  scenario::PutInWorld(library);
}

void LinuxModule::Load() { hostsim::LoadModuleAfresh(); }

// The leading :: is needed: inside the class the plain name finds this method, which takes no
// argument.
void LinuxModule::InitModule() { ::InitModule(nullptr); }

void LinuxModule::PreStep(double simt, double simdt, double mjd) { opcPreStep(simt, simdt, mjd); }

// The host deletes its annotations before it tells its plug-ins of the close.
void LinuxModule::CloseRenderViewport() {
  hostsim::EndAnnotationSession();
  opcCloseRenderViewport();
}

void LinuxModule::FocusChanged(void* newFocus, void* oldFocus) {
  opcFocusChanged(newFocus, oldFocus);
}

const std::set<hostsim::CallKind>& EveryKind() {
  using hostsim::CallKind;
  // Built on the first call and shared by later ones.
  static const std::set<CallKind> kinds = {CallKind::Focus,     CallKind::Slip,   CallKind::Key,
                                           CallKind::Level,     CallKind::Module, CallKind::Sound,
                                           CallKind::Annotation};
  return kinds;
}

}  // namespace yawkeep_test
