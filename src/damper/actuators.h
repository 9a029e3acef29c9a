#pragma once

#include "plugin/seam.h"

// Zeroes the actuators when the release stage is due, then drives them as the mode requires.
void DriveActuators(const VESSEL& vessel, double yawCommand);

// Remembers the focus object of a step that drove its vessel's actuators, and forgets it after
// a step in a released mode, which has zeroed them.
void RememberDrivenVessel(OBJHANDLE focus);

// When the focus leaves the vessel that the module drove last, zeroes that vessel's yaw groups
// and rudder, in the release stage's order. Any other vessel is left alone.
void ReleaseVesselLeftBehind(OBJHANDLE oldFocus);
