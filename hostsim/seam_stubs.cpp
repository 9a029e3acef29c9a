// The stand-in host's answers to the module's seam on Linux: every function that the module
// calls outside itself is defined here and forwarded to the scripted world.
#include "hostsim/world.h"
#include "plugin/seam.h"

namespace {

const void* Handle(const VESSEL* vessel) { return vessel; }

}  // namespace

double VESSEL::GetSlipAngle() const { return hostsim::SlipAngle(Handle(this)); }

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
  hostsim::SetThrusterGroupLevel(Handle(this), thgt, level);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
  hostsim::SetControlSurfaceLevel(Handle(this), type, level);
}

OBJHANDLE oapiGetFocusObject() { return hostsim::FocusObject(); }

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  return static_cast<VESSEL*>(hostsim::VesselInterface(hVessel));
}

extern "C" short GetKeyState(int nVirtKey) { return hostsim::KeyState(nVirtKey); }

extern "C" HMODULE GetModuleHandleA(const char* lpModuleName) {
  return hostsim::ModuleHandle(lpModuleName);
}

extern "C" FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
  return reinterpret_cast<FARPROC>(hostsim::ProcAddress(hModule, lpProcName));
}
