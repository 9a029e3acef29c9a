#include "damper/control_law.h"

#include <cmath>

#include "plugin/module_state.h"
#include "plugin/step_hints.h"

namespace {

constexpr double kSlipGain = -8.0;      // per radian of slip
constexpr double kSlipRateGain = 25.0;  // per radian per second of slip rate; subtracted
constexpr double kUpperBound = 1.0;
constexpr double kLowerBound = -1.0;

// Slip rate in radians per second over the interval since the previous step. An interval of
// zero (the same time twice, or a first step at time 0.0) or one that gives no finite rate
// contributes no rate at all: the step is damped on its slip angle alone.
double SlipRate(double slip, double simt) {
  const double change = slip - moduleState.previousSlip;
  const double interval = simt - moduleState.previousSimTime;
  if (Rarely(interval == 0.0)) {
    return 0.0;
  }
  const double rate = change / interval;
  return Usually(std::isfinite(rate)) ? rate : 0.0;
}

// Strict bounds: exactly 1.0 and -1.0 pass unchanged.
double Clamp(double command) {
  if (command > kUpperBound) {
    return kUpperBound;
  }
  if (command < kLowerBound) {
    return kLowerBound;
  }
  return command;
}

}  // namespace

double ComputeYawCommand(double slip, double simt) {
  // A reading that is no finite angle gives no basis for a command.
  if (Rarely(!std::isfinite(slip))) {
    return 0.0;
  }
  const double proportional = kSlipGain * slip;
  const double command = proportional - SlipRate(slip, simt) * kSlipRateGain;
  // An enormous slip can overflow both terms to the same infinity, whose difference is NaN.
  if (Rarely(std::isnan(command))) {
    return 0.0;
  }
  return Clamp(command);
}
