// The swing watch: tells from the slip the step reads whether the damper makes the vessel swing,
// so that the mode line can say so. With its fixed gains and a slip rate taken from one step to
// the next, the damper overcorrects once the steps grow long, and the slip then keeps reversing
// instead of settling. The watch counts reversals of the slip by at least kSwingAmplitude each,
// chained no more than kSwingGap apart; from the kSwingReversals-th on, the step is swinging
// until a gap longer than kSwingGap passes without one.
#pragma once

#include <cstdint>
#include <limits>

#include "damper/damper_mode.h"
#include "plugin/seam.h"

// A reversal is a turn of the slip by at least this much from its last extreme (0.05 degrees,
// in radians): the slip of a vessel that settles rocks by less.
constexpr double kSwingAmplitude = 0.05 * 3.14159265358979323846 / 180.0;
// Reversals in a chain before the line says the vessel swings.
constexpr std::int32_t kSwingReversals = 6;
// Simulation seconds at most between two reversals of one chain, and from the last reversal
// to a step that is still swinging.
constexpr double kSwingGap = 3.0;

enum SwingDirection : std::int8_t {
  SwingUnknown = 0,  // no turn of kSwingAmplitude from the first extreme yet
  SwingRising = 1,
  SwingFalling = 2,
};

struct SwingWatchState {
  // The mode and the focus object of the last step that ran the watch; a step whose mode or
  // focus differs starts the watch afresh. The object is only ever compared, never called.
  DamperMode lastMode = Unset;
  OBJHANDLE lastFocus = nullptr;
  // The slips between which a step changes nothing, both excluded, so that a slip that is no
  // number is never between them: none while the extreme is unset or the chain is long enough
  // to swing, so that such steps take the whole rule; every number in Unset and Off, where
  // the watch stands reset.
  double quietLow = std::numeric_limits<double>::quiet_NaN();
  double quietHigh = std::numeric_limits<double>::quiet_NaN();
  // The reference extreme of the slip, radians, once set.
  bool extremeSet = false;
  double extreme = 0.0;
  SwingDirection direction = SwingUnknown;
  // Reversals chained so far, and the simulation time of the last one, once there was one.
  std::int32_t reversals = 0;
  bool reversalSeen = false;
  double lastReversalTime = 0.0;
  // Whether the last step that ran the watch was swinging.
  bool swinging = false;
};

extern SwingWatchState swingWatch;

// In every step that reaches a vessel, after the mode chord: watches the step's slip (radians)
// at its simulation time in the step's mode, and tells whether the step is swinging.
bool WatchSwing(OBJHANDLE focus, double slip, double simt);
// When the session closes: the next session's first step starts the watch afresh.
void ResetSwingWatch();
