/*
 * Defines the shared state and its session reset.
 */
#include "plugin/module_state.h"

ModuleState moduleState;

void ResetSession() {
  moduleState.soundReady = 0;
  moduleState.mode = Unset;
  moduleState.outputsReleased = 0;
  moduleState.lastModeKeyTime = 0.0;
  // While this is 1, AnnounceModeChange leaves Unset unannounced.
  moduleState.modeKeyCount = 1;
  moduleState.soundEngine = nullptr;
  moduleState.drivenFocus = nullptr;
}
