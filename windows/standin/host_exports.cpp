// The host functions that Yawkeep.dll imports from Orbiter.exe, answered by the stand-in
// world. orbiter_exports.def exports each under the host's decorated name. In the host the
// VESSEL functions are const member functions; here they are plain functions with the
// thiscall convention, which hands the vessel over in ECX as the member functions' hidden
// first argument.
#include "hostsim/world.h"

// GCC warns that it meant thiscall for member functions, and applies it all the same: the
// vessel arrives in ECX and the function pops its other arguments, as the host's methods do.
#pragma GCC diagnostic ignored "-Wattributes"
#define STANDIN_THISCALL __attribute__((thiscall))

extern "C" {

void* StandInGetFocusObject() {
  return hostsim::FocusObject();
}

void* StandInGetVesselInterface(void* object) {
  return hostsim::VesselInterface(object);
}

STANDIN_THISCALL double StandInGetSlipAngle(const void* vessel) {
  return hostsim::SlipAngle(vessel);
}

STANDIN_THISCALL void StandInSetThrusterGroupLevel(const void* vessel, int group, double level) {
  hostsim::SetThrusterGroupLevel(vessel, group, level);
}

STANDIN_THISCALL void StandInSetControlSurfaceLevel(const void* vessel, int surface, double level) {
  hostsim::SetControlSurfaceLevel(vessel, surface, level);
}

}  // extern "C"
