// The stand-in host's answers to the module's seam on Linux: every function that the module
// calls outside itself is defined here and forwarded to the scripted world.
#include <cstring>

#include "hostsim/annotations.h"
#include "hostsim/world.h"
#include "plugin/seam.h"

namespace {

// The world made the pointer that the module holds as a VESSEL*, so the address alone is enough
// for it to find its own record again.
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
  // What comes back points at a record of the world, not at a real VESSEL. The cast works because
  // the VESSEL methods above only pass on their own address and never read a member through it. An
  // object without a vessel interface gives null.
  return static_cast<VESSEL*>(hostsim::VesselInterface(hVessel));
}

NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col) {
  return hostsim::CreateAnnotation(exclusive, size, col.data);
}

void oapiAnnotationSetText(NOTEHANDLE hNote, char* note) {
  hostsim::AnnotationSetText(hNote, note);
}

void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2) {
  hostsim::AnnotationSetPos(hNote, x1, y1, x2, y2);
}

void oapiAnnotationSetSize(NOTEHANDLE hNote, double size) {
  hostsim::AnnotationSetSize(hNote, size);
}

void oapiAnnotationSetColour(NOTEHANDLE hNote, const VECTOR3& col) {
  hostsim::AnnotationSetColour(hNote, col.data);
}

bool oapiDelAnnotation(NOTEHANDLE hNote) { return hostsim::DelAnnotation(hNote); }

namespace {

// The host's module exports its annotation functions under the names the seam looks them up by.
void* HostFunction(const char* name) {
  // Pairs each look-up name with the stub above, so a call through a looked-up pointer and a
  // direct call reach the same code. The caller has to cast the address back to the function's
  // exact type before calling it.
  const struct {
    const char* name;
    void* function;
  } exports[] = {
      {kCreateAnnotationName, reinterpret_cast<void*>(&oapiCreateAnnotation)},
      {kAnnotationSetTextName, reinterpret_cast<void*>(&oapiAnnotationSetText)},
      {kAnnotationSetPosName, reinterpret_cast<void*>(&oapiAnnotationSetPos)},
      {kAnnotationSetSizeName, reinterpret_cast<void*>(&oapiAnnotationSetSize)},
      {kAnnotationSetColourName, reinterpret_cast<void*>(&oapiAnnotationSetColour)},
      {kDelAnnotationName, reinterpret_cast<void*>(&oapiDelAnnotation)},
  };
  for (const auto& exported : exports) {
    // The null test comes first because strcmp must not be given a null pointer; a null name
    // matches no entry and ends in the null below.
    if (name && std::strcmp(name, exported.name) == 0) {
      return exported.function;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" short GetKeyState(int nVirtKey) { return hostsim::KeyState(nVirtKey); }

// A null name asks for the host's own module.
extern "C" HMODULE GetModuleHandleA(const char* lpModuleName) {
  return lpModuleName ? hostsim::ModuleHandle(lpModuleName) : hostsim::HostModule(nullptr);
}

extern "C" FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
  // The handle decides who answers: the host's module is served from the table above, other
  // handles from the world's libraries. HostFunction only finds the address; HostExport then
  // traces the look-up and can still answer null for a host without these functions.
  void* function = hostsim::IsHostModule(hModule)
                       ? hostsim::HostExport(lpProcName, HostFunction(lpProcName))
                       : hostsim::ProcAddress(hModule, lpProcName);
  return reinterpret_cast<FARPROC>(function);
}
