#pragma once

#include "plugin/seam.h"

// Zeroes the actuators when the release stage is due; then, in a driving mode, drives them as
// the mode requires with the yaw command for the step's slip reading at simulation time simt.
void DriveActuators(const VESSEL& vessel, double slip, double simt);

// Remembers the focus object of a step that drove its vessel's actuators, and forgets it after
// a step in a released mode, which has zeroed them.
void RememberDrivenVessel(OBJHANDLE focus);

// When the focus leaves the vessel that the module drove last, zeroes that vessel's yaw groups
// and rudder, in the release stage's order. Any other vessel is left alone.
void ReleaseVesselLeftBehind(OBJHANDLE oldFocus);
