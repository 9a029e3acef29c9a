// The four functions the host calls by name.
#pragma once

#include "plugin/seam.h"

// Once, after the host has loaded the module. Changes nothing.
YAWKEEP_CALLBACK void InitModule(HINSTANCE hModule);
// Before every simulation step; simt is the simulation time in seconds. The step length and
// the date that follow it are not read.
YAWKEEP_CALLBACK void opcPreStep(double simt, double simdt, double mjd);
// When the host closes its render viewport at the end of a simulation session.
YAWKEEP_CALLBACK void opcCloseRenderViewport();
// Between two steps, when the input focus moves from oldFocus (null when nothing had it) to
// newFocus; both objects still exist.
YAWKEEP_CALLBACK void opcFocusChanged(OBJHANDLE newFocus, OBJHANDLE oldFocus);
