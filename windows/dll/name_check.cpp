// Every host function that the module calls, called once, so that an object compiled from this
// file refers to each under the name that the seam gives it. Compiled by the build's compiler,
// its names make the import library for Orbiter.exe; compiled by clang for Microsoft's target,
// with the seam's labels switched off, its names are the ones that compiler derives from the
// declarations, which the name check compares with the DLL's imports. A host function added to
// the seam belongs here too.
#include "plugin/seam.h"

void CallEveryHostFunction() {
  VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, vessel->GetSlipAngle());
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
}
