// A planted module for the stack that the host's calls leave: it exports the three callbacks,
// and each step keeps the focus vessel's slip angle in a 16-byte aligned local with an aligned
// SSE store (movaps), as code compiled for a 16-byte aligned incoming stack does. Built with
// the module's flags, the compiler realigns the stack for the local; built to trust the
// incoming stack, it faults on a host that leaves the stack 4, 8 or 12 bytes off.
//
// Each step sets thruster group 5 to the slip read back from the local, and the rudder to the
// offset of the stack from a 16-byte boundary at the host's call.
#include <cstdint>

#include "plugin/seam.h"

namespace {

typedef double DoublePair __attribute__((vector_size(16)));

// Keeps the two levels in a 16-byte aligned local through an aligned SSE store, and sets them.
__attribute__((noinline)) void KeepAndSet(const VESSEL& vessel, double thrusters, double rudder) {
  const DoublePair levels = {thrusters, rudder};
  alignas(16) double kept[2];
  __asm__ volatile("movaps %1, %0" : "=m"(kept) : "x"(levels));
  vessel.SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, kept[0]);
  vessel.SetControlSurfaceLevel(AIRCTRL_RUDDER, kept[1]);
}

}  // namespace

YAWKEEP_CALLBACK void InitModule(HINSTANCE) {}

YAWKEEP_CALLBACK void opcPreStep(double, double, double) {
  // The canonical frame address is the stack pointer at the host's call. This function keeps
  // nothing aligned itself, so the compiler leaves the stack as the call left it.
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(__builtin_dwarf_cfa()) % 16;
  VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  if (vessel) {
    KeepAndSet(*vessel, vessel->GetSlipAngle(), static_cast<double>(offset));
  }
}

YAWKEEP_CALLBACK void opcCloseRenderViewport() {}
