#include "damper/swing_watch.h"

#include <cmath>

#include "plugin/module_state.h"
#include "plugin/step_hints.h"

SwingWatchState swingWatch;

namespace {

bool IsDamping(DamperMode mode) {
  return mode == Rcs || mode == RudderOnly || mode == RudderAndRcs;
}

// Forgets the extreme, the direction and the chain of reversals, keeping the step last seen.
void ForgetSwing() {
  swingWatch.extremeSet = false;
  swingWatch.extreme = 0.0;
  swingWatch.direction = SwingUnknown;
  swingWatch.reversals = 0;
  swingWatch.reversalSeen = false;
  swingWatch.lastReversalTime = 0.0;
  swingWatch.swinging = false;
}

// Within the gap of the last reversal; false before the first, and for a time that runs back.
bool WithinGap(double simt) {
  const double sinceReversal = simt - swingWatch.lastReversalTime;
  return swingWatch.reversalSeen && sinceReversal >= 0.0 && sinceReversal <= kSwingGap;
}

void CountReversal(double simt) {
  swingWatch.reversals = WithinGap(simt) ? swingWatch.reversals + 1 : 1;
  swingWatch.reversalSeen = true;
  swingWatch.lastReversalTime = simt;
}

// Follows the slip from its last extreme; true when it turned back by the amplitude.
bool TurnsBack(double slip) {
  switch (swingWatch.direction) {
    case SwingUnknown:
      if (slip >= swingWatch.extreme + kSwingAmplitude) {
        swingWatch.direction = SwingRising;
        swingWatch.extreme = slip;
      } else if (slip <= swingWatch.extreme - kSwingAmplitude) {
        swingWatch.direction = SwingFalling;
        swingWatch.extreme = slip;
      }
      return false;
    case SwingRising:
      if (slip > swingWatch.extreme) {
        swingWatch.extreme = slip;
      } else if (slip <= swingWatch.extreme - kSwingAmplitude) {
        swingWatch.direction = SwingFalling;
        swingWatch.extreme = slip;
        return true;
      }
      return false;
    case SwingFalling:
      if (slip < swingWatch.extreme) {
        swingWatch.extreme = slip;
      } else if (slip >= swingWatch.extreme + kSwingAmplitude) {
        swingWatch.direction = SwingRising;
        swingWatch.extreme = slip;
        return true;
      }
      return false;
  }
  return false;
}

void FollowSlip(double slip, double simt) {
  if (Rarely(!swingWatch.extremeSet)) {
    swingWatch.extremeSet = true;
    swingWatch.extreme = slip;
    return;
  }
  if (Rarely(TurnsBack(slip))) {
    CountReversal(simt);
  }
  swingWatch.swinging = swingWatch.reversals >= kSwingReversals && WithinGap(simt);
}

}  // namespace

bool WatchSwing(OBJHANDLE focus, double slip, double simt) {
  const DamperMode mode = moduleState.mode;
  if (Rarely(mode != swingWatch.lastMode || focus != swingWatch.lastFocus || !IsDamping(mode))) {
    ForgetSwing();
  }
  swingWatch.lastMode = mode;
  swingWatch.lastFocus = focus;
  // A reading that is no number holds the watch as it stands, swinging or not.
  if (Usually(IsDamping(mode) && std::isfinite(slip) && std::isfinite(simt))) {
    FollowSlip(slip, simt);
  }
  return swingWatch.swinging;
}

void ResetSwingWatch() { swingWatch = SwingWatchState{}; }
