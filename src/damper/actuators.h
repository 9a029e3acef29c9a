#pragma once

class VESSEL;

// Zeroes the actuators when the release stage is due, then drives them as the mode requires.
void DriveActuators(const VESSEL& vessel, double yawCommand);
