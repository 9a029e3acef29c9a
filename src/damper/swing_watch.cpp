#include "damper/swing_watch.h"

#include <cmath>
#include <limits>

#include "plugin/module_state.h"
#include "plugin/step_hints.h"

SwingWatchState swingWatch;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsDamping(DamperMode mode) {
  return mode == Rcs || mode == RudderOnly || mode == RudderAndRcs;
}

// Forgets the extreme, the direction and the chain of reversals, and takes the step's mode and
// focus as the watch's own. Outside the damping modes every slip is quiet: the watch stays as
// reset until the mode changes, which resets it again.
void StartWatch(DamperMode mode, OBJHANDLE focus) {
  const bool damping = IsDamping(mode);
  swingWatch = SwingWatchState{};
  swingWatch.lastMode = mode;
  swingWatch.lastFocus = focus;
  swingWatch.quietLow = damping ? kNaN : -kInfinity;
  swingWatch.quietHigh = damping ? kNaN : kInfinity;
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

// The slips that would change nothing at the next step, as TurnsBack tests them: neither past
// the extreme in the slip's direction nor back by the amplitude. Computed with the same sums,
// so a slip is between them exactly when TurnsBack would leave the watch as it stands. Once
// the chain is long enough to swing, the time alone can end the swing, or bring it back where
// the time runs back: then there are none, and every step takes the whole rule.
void SetQuietSlips() {
  const double extreme = swingWatch.extreme;
  if (swingWatch.reversals >= kSwingReversals) {
    swingWatch.quietLow = kNaN;
    swingWatch.quietHigh = kNaN;
    return;
  }
  swingWatch.quietLow = swingWatch.direction == SwingFalling ? std::nextafter(extreme, -kInfinity)
                                                             : extreme - kSwingAmplitude;
  swingWatch.quietHigh = swingWatch.direction == SwingRising ? std::nextafter(extreme, kInfinity)
                                                             : extreme + kSwingAmplitude;
}

void UpdateSwinging(double simt) {
  swingWatch.swinging = swingWatch.reversals >= kSwingReversals && WithinGap(simt);
}

// A step whose slip leaves the quiet slips, or is no number: the whole rule. A reading that is
// no number holds the watch as it stands, swinging or not.
void FollowSlip(DamperMode mode, double slip, double simt) {
  if (!IsDamping(mode) || !std::isfinite(slip) || !std::isfinite(simt)) {
    return;
  }
  if (!swingWatch.extremeSet) {
    swingWatch.extremeSet = true;
    swingWatch.extreme = slip;
  } else {
    if (TurnsBack(slip)) {
      CountReversal(simt);
    }
    UpdateSwinging(simt);
  }
  SetQuietSlips();
}

}  // namespace

bool WatchSwing(OBJHANDLE focus, double slip, double simt) {
  const DamperMode mode = moduleState.mode;
  if (Rarely(mode != swingWatch.lastMode || focus != swingWatch.lastFocus)) {
    StartWatch(mode, focus);
  }
  // A quiet slip changes nothing, and comes only while the chain is too short to swing.
  if (Usually(slip > swingWatch.quietLow && slip < swingWatch.quietHigh)) {
    return false;
  }
  FollowSlip(mode, slip, simt);
  return swingWatch.swinging;
}

void ResetSwingWatch() { swingWatch = SwingWatchState{}; }
