// The module's state: one set of variables, alive for as long as the module is loaded.
#pragma once

#include <cstdint>

#include "damper/damper_mode.h"
#include "plugin/seam.h"

namespace xrsound {
class Engine;
}

struct ModuleState {
  // 1 once the announcement set-up has run in this simulation session.
  std::int32_t soundReady = 0;
  // Sound client id of the last connection attempt; -1 after a failed one.
  std::int32_t soundClientId = 0;
  // This session's XRSound engine, null when the session speaks through OrbiterSound or not at
  // all. XRSound destroys it when the session ends.
  xrsound::Engine* soundEngine = nullptr;
  DamperMode mode = Unset;
  // 1 while the actuators stand at zero from the release stage and no mode has driven them.
  std::uint8_t outputsReleased = 0;
  // Simulation time of the last accepted mode chord, in seconds.
  double lastModeKeyTime = 0.0;
  // 1 plus the number of mode chords accepted in this simulation session.
  std::int32_t modeKeyCount = 1;
  // The focus object of the last step that drove the actuators in a driving mode; null once a
  // step released them or the vessel left behind was zeroed. Only ever compared, never called.
  OBJHANDLE drivenFocus = nullptr;

  // The control history spans simulation sessions: only a new load of the module clears it.
  bool previousSlipSet = false;
  double previousSlip = 0.0;     // radians, from the last step that reached a vessel
  double previousSimTime = 0.0;  // seconds, of the last step that reached a vessel
};

extern ModuleState moduleState;

// Simulation seconds since the last accepted mode chord. Taken afresh at every test, since a
// chord accepted earlier in the same step moves it back to 0.
inline double GapSinceModeKey(double simt) { return simt - moduleState.lastModeKeyTime; }

// Returns the session part of the state to its load values, and forgets the session's engine
// and driven vessel; the control history, the sound client id and the sound client's own state
// carry over.
void ResetSession();
