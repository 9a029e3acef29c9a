#pragma once

// One simulation step of the damper, at simulation time simt.
void RunStep(double simt);
