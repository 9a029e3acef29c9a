// The damper's modes, in the order in which the mode chord cycles through them.
#pragma once

#include <cstdint>

enum DamperMode : std::int32_t {
  Unset = 0,         // nothing chosen since the simulation session began: actuators released
  Rcs = 1,           // the yaw thruster groups damp
  RudderOnly = 2,    // the rudder damps
  RudderAndRcs = 3,  // both damp
  Off = 4,           // switched off by the pilot: actuators released
};
