#pragma once

// The yaw command for this step, from -1.0 to 1.0: a proportional-derivative law on the slip
// angle (radians) whose derivative is the backward difference to the previous step that
// reached a vessel. Reads the control history and changes nothing.
double ComputeYawCommand(double slip, double simt);
