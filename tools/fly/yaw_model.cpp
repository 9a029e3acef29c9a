#include "yaw_model.h"

#include <algorithm>
#include <cmath>

namespace fly {
namespace {

// A substep short against the oscillation's period keeps the fourth-order integration far more
// accurate than anything the table or the plot shows.
double LongestSubstep(const YawModel& model) {
  return std::min(0.001, 0.01 / std::max(model.naturalFrequency, 1e-9));
}

// rad and rad/s: a slip or slip rate this small is zero to every figure and pixel the rig
// writes. A motion that dies away would otherwise sink through the subnormal numbers, whose
// arithmetic is many times slower in the model and in the module that reads the slip, so that
// a long flight's time grew far faster than its length. Far above the subnormals too, so that
// no product of the integration with a state this small is one.
constexpr double kNegligible = 1e-200;

double ZeroIfNegligible(double value) { return std::fabs(value) < kNegligible ? 0.0 : value; }

YawState AtRestIfNegligible(const YawState& state) {
  return {ZeroIfNegligible(state.slip), ZeroIfNegligible(state.slipRate),
          ZeroIfNegligible(state.previousSlipRate)};
}

YawState Derivative(const YawModel& model, const YawState& state, const ActuatorLevels& levels) {
  return {state.slipRate, SlipAcceleration(model, state, levels)};
}

YawState Offset(const YawState& state, const YawState& derivative, double dt) {
  return {state.slip + derivative.slip * dt, state.slipRate + derivative.slipRate * dt,
          state.previousSlipRate};
}

YawState RungeKuttaStep(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                        double dt) {
  const YawState k1 = Derivative(model, state, levels);
  const YawState k2 = Derivative(model, Offset(state, k1, dt / 2), levels);
  const YawState k3 = Derivative(model, Offset(state, k2, dt / 2), levels);
  const YawState k4 = Derivative(model, Offset(state, k3, dt), levels);
  return {state.slip + dt / 6 * (k1.slip + 2 * k2.slip + 2 * k3.slip + k4.slip),
          state.slipRate + dt / 6 * (k1.slipRate + 2 * k2.slipRate + 2 * k3.slipRate + k4.slipRate),
          state.previousSlipRate};
}

YawState HostStep(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                  double h) {
  const double acceleration = SlipAcceleration(model, state, levels);
  return {state.slip + h * (1.5 * state.slipRate - 0.5 * state.previousSlipRate),
          state.slipRate + h * acceleration, state.slipRate};
}

// The DeltaGlider's yaw motion at the recordings' dynamic pressure, fitted by least squares to
// the yaw acceleration of every 0.02 s step of the recordings after the kick, against the slip,
// the yaw rate, the rudder's actual position in the step and the yaw groups' levels. The thruster
// term is 30 kN·m over 22.1 m² per unit mass of some 26 t; the rudder's is what 0.8 m² of lift
// slope 1.7 at 7.2 m gives at that dynamic pressure, within a few per cent.
constexpr double kGliderStiffness = 1.5856;       // 1/s², the slip's restoring term
constexpr double kGliderDamping = 1.6317;         // 1/s, the slip rate's damping term
constexpr double kGliderRudderGain = 0.602099;    // rad/s² at full level (34.50 deg/s²)
constexpr double kGliderThrusterGain = 0.052773;  // rad/s² at full level (3.024 deg/s²)

}  // namespace

double SlipAcceleration(const YawModel& model, const YawState& state,
                        const ActuatorLevels& levels) {
  const double omega = model.naturalFrequency;
  // The vessel's own weathervane stability and its light aerodynamic damping.
  const double restoring = -omega * omega * state.slip;
  const double damping = -2.0 * model.dampingRatio * omega * state.slipRate;
  // The two yaw groups fire against each other; the rudder pushes with the sign of its level.
  const double thrusters = model.thrusterGain * (levels.group6 - levels.group5);
  const double rudder = model.rudderGain * levels.rudder;
  return restoring + damping + thrusters + rudder;
}

YawModel DeltaGlider(double dynamicPressure) {
  const double scale = dynamicPressure / kRecordedDynamicPressure;
  YawModel model;
  model.naturalFrequency = std::sqrt(kGliderStiffness * scale);
  model.dampingRatio =
      model.naturalFrequency > 0.0 ? kGliderDamping * scale / (2.0 * model.naturalFrequency) : 0.0;
  model.thrusterGain = kGliderThrusterGain;
  model.rudderGain = kGliderRudderGain * scale;
  model.propagation = Propagation::HostStep;
  return model;
}

double MoveControlSurface(double position, double level, double stepLength, double delay) {
  if (!(delay > 0.0)) {
    return level;
  }
  const double most = stepLength / delay;
  return position + std::clamp(level - position, -most, most);
}

YawState Advance(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                 double start, double duration, SlipObserver& observer) {
  if (model.propagation == Propagation::HostStep) {
    const YawState next = AtRestIfNegligible(HostStep(model, state, levels, duration));
    observer.Observe(start + duration, next.slip);
    return next;
  }
  const int substeps = std::max(1, static_cast<int>(std::ceil(duration / LongestSubstep(model))));
  const double dt = duration / substeps;
  YawState next = state;
  for (int i = 1; i <= substeps; ++i) {
    next = AtRestIfNegligible(RungeKuttaStep(model, next, levels, dt));
    observer.Observe(start + i * dt, next.slip);
  }
  next.previousSlipRate = ZeroIfNegligible(state.slipRate);
  return next;
}

}  // namespace fly
