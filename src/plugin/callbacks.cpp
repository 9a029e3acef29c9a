/*
 * Passes the host's callbacks on to the damper and session code, and keeps no state here.
 */
#include "plugin/callbacks.h"

#include "damper/actuators.h"
#include "damper/mode_line.h"
#include "damper/swing_watch.h"
#include "plugin/module_state.h"
#include "plugin/step.h"

YAWKEEP_CALLBACK void InitModule(HINSTANCE /*hModule*/) {}

YAWKEEP_CALLBACK void opcPreStep(double simt, double /*simdt*/, double /*mjd*/) { RunStep(simt); }

YAWKEEP_CALLBACK void opcCloseRenderViewport() {
  CloseModeLine();
  ResetSwingWatch();
  // This forgets the driven vessel, so a focus change before the next driving step zeroes nothing.
  ResetSession();
}

YAWKEEP_CALLBACK void opcFocusChanged(OBJHANDLE /*newFocus*/, OBJHANDLE oldFocus) {
  ReleaseVesselLeftBehind(oldFocus);
}
