#include "damper/actuators.h"

#include <cmath>

#include "plugin/module_state.h"
#include "plugin/seam.h"

namespace {

void ZeroActuators(const VESSEL& vessel) {
  vessel.SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, 0.0);
  vessel.SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
  vessel.SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
}

// Zero both yaw groups and the rudder, once, until a driving mode asks for it again.
void ReleaseIfDue(const VESSEL& vessel) {
  if (moduleState.outputsReleased != 0) {
    return;
  }
  ZeroActuators(vessel);
  moduleState.outputsReleased = 1;
}

bool DrivingMode(DamperMode mode) {
  return mode == Rcs || mode == RudderOnly || mode == RudderAndRcs;
}

// The two yaw groups fire one against the other: the command's sign picks the group, which
// takes its magnitude, and the other group is set to zero. A command of exactly 0 goes to
// group 5.
void DriveThrusters(const VESSEL& vessel, double yawCommand) {
  if (yawCommand > 0.0) {
    vessel.SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, std::fabs(yawCommand));
    vessel.SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, 0.0);
  } else {
    vessel.SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, std::fabs(yawCommand));
    vessel.SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
  }
}

void DriveRudder(const VESSEL& vessel, double yawCommand) {
  vessel.SetControlSurfaceLevel(AIRCTRL_RUDDER, yawCommand);
}

}  // namespace

void DriveActuators(const VESSEL& vessel, double yawCommand) {
  ReleaseIfDue(vessel);
  switch (moduleState.mode) {
    case Rcs:
      DriveThrusters(vessel, yawCommand);
      break;
    case RudderOnly:
      DriveRudder(vessel, yawCommand);
      break;
    case RudderAndRcs:
      DriveThrusters(vessel, yawCommand);
      DriveRudder(vessel, yawCommand);
      break;
    case Unset:
    case Off:
      // Released modes: the release stage has zeroed the actuators; leave them alone.
      return;
  }
  // A driving mode rewrites every actuator on each step, so the release stage runs again first.
  moduleState.outputsReleased = 0;
}

void RememberDrivenVessel(OBJHANDLE focus) {
  moduleState.drivenFocus = DrivingMode(moduleState.mode) ? focus : nullptr;
}

void ReleaseVesselLeftBehind(OBJHANDLE oldFocus) {
  if (!oldFocus || oldFocus != moduleState.drivenFocus) {
    return;
  }
  moduleState.drivenFocus = nullptr;
  // The host keeps a level where it was last set: without this the vessel left behind would
  // go on firing its yaw thrusters and holding its rudder at the last command.
  if (const VESSEL* vessel = oapiGetVesselInterface(oldFocus)) {
    ZeroActuators(*vessel);
  }
}
