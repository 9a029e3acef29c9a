// The host functions that Yawkeep.dll imports from Orbiter.exe, answered by the stand-in
// world. orbiter_exports.def exports each under the host's decorated name. In the host the
// VESSEL functions are const member functions; here they are plain functions with the
// thiscall convention, which hands the vessel over in ECX as the member functions' hidden
// first argument.
//
// Beside them, the stand-in world's sound library, for the stand-in OrbiterSound.dll.
#include <cstdint>

#include "hostsim/world.h"
#include "wine_module.h"

// GCC warns that it meant thiscall for member functions, and applies it all the same: the
// vessel arrives in ECX and the function pops its other arguments, as the host's methods do.
#pragma GCC diagnostic ignored "-Wattributes"
#define STANDIN_THISCALL __attribute__((thiscall))

extern "C" {

void* StandInGetFocusObject() { return hostsim::FocusObject(); }

void* StandInGetVesselInterface(void* object) { return hostsim::VesselInterface(object); }

STANDIN_THISCALL double StandInGetSlipAngle(const void* vessel) {
  return hostsim::SlipAngle(vessel);
}

STANDIN_THISCALL void StandInSetThrusterGroupLevel(const void* vessel, int group, double level) {
  hostsim::SetThrusterGroupLevel(vessel, group, level);
}

STANDIN_THISCALL void StandInSetControlSurfaceLevel(const void* vessel, int surface, double level) {
  hostsim::SetControlSurfaceLevel(vessel, surface, level);
}

// The world's function for an entry point of the sound library, which the stand-in
// OrbiterSound.dll calls in its place; null when the library in the world lacks it.
void* StandInSoundEntry(const char* name) {
  return hostsim::LibraryExport("OrbiterSound.dll", name);
}

// A load that the stand-in OrbiterSound.dll found no file for.
std::int32_t StandInMissingWave(std::int32_t id, std::int32_t slot, const char* fileName,
                                std::int32_t flag) {
  return standin::LoadMissingWave(id, slot, fileName, flag);
}

}  // extern "C"
