// The host calls that the floors make for the actuators, as the module makes them for a steady
// command of -0.4: the release stage, and the levels of the thruster groups and the rudder.
#pragma once

#include "plugin/seam.h"

namespace bench {

// The levels for a command of -0.4: group 5 takes its magnitude, the rudder its sign.
constexpr double kGroupLevel = 0.4;
constexpr double kRudderLevel = -0.4;

inline void Release(const VESSEL* vessel) {
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, 0.0);
  vessel->SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
}

inline void DriveThrusters(const VESSEL* vessel) {
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, kGroupLevel);
  vessel->SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
}

inline void DriveRudder(const VESSEL* vessel) {
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, kRudderLevel);
}

}  // namespace bench
