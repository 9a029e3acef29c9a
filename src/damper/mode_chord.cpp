#include "damper/mode_chord.h"

#include "damper/key_chord.h"
#include "plugin/module_state.h"
#include "plugin/seam.h"
#include "plugin/step_hints.h"

namespace {

constexpr double kChordHoldOff = 0.3;  // seconds of simulation time between accepted chords

// Off leads back to Rcs: a session never returns to Unset.
DamperMode NextMode(DamperMode mode) {
  return mode <= RudderAndRcs ? static_cast<DamperMode>(mode + 1) : Rcs;
}

}  // namespace

void PollModeChord(double simt) {
  if (!(GapSinceModeKey(simt) > kChordHoldOff)) {
    return;
  }
  if (Usually(!RightCtrlChordHeld(VK_F11))) {
    return;
  }
  moduleState.mode = NextMode(moduleState.mode);
  moduleState.modeKeyCount += 1;
  moduleState.lastModeKeyTime = simt;
  // The new mode starts from zeroed actuators, in this very step.
  moduleState.outputsReleased = 0;
}
