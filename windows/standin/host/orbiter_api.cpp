// The host's functions, each passed on to the stand-in world in StandInWorld.dll.
#include "orbiter_api.h"

#include "../world/world_interface.h"

OBJHANDLE oapiGetFocusObject() { return StandInFocusObject(); }

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  return static_cast<VESSEL*>(StandInVesselInterface(hVessel));
}

double VESSEL::GetSlipAngle() const { return StandInSlipAngle(this); }

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
  StandInSetThrusterGroupLevel(this, thgt, level);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
  StandInSetControlSurfaceLevel(this, type, level);
}
