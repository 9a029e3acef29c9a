// Every host function that the module calls, called once, so that the object compiled from
// this file for Microsoft's target refers to each under the name that compiler derives from
// the seam's declaration. The name check compares those names with the DLL's imports from
// Orbiter.exe; a host function added to the seam belongs here too.
#include "plugin/seam.h"

void CallEveryHostFunction() {
  VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, vessel->GetSlipAngle());
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
}
