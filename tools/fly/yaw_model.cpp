#include "yaw_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace fly {
namespace {

constexpr double kDegree = M_PI / 180.0;

// rad and rad/s: a slip or slip rate this small is zero to every figure and pixel the rig
// writes. A motion that dies away would otherwise sink through the subnormal numbers, whose
// arithmetic is many times slower in the model and in the module that reads the slip, so that
// a long flight's time grew far faster than its length. Far above the subnormals too, so that
// no product of the integration with a state this small is one.
constexpr double kNegligible = 1e-200;

double ZeroIfNegligible(double value) { return std::fabs(value) < kNegligible ? 0.0 : value; }

YawState AtRestIfNegligible(const YawState& state) {
  return {ZeroIfNegligible(state.slip), ZeroIfNegligible(state.slipRate),
          ZeroIfNegligible(state.previousAcceleration)};
}

// The host's two levels of integration: below a step of 0.5 s level 0, which takes a substep
// at least every 0.1 s and every 0.2° of turn; from 0.5 s, or from an angle step of 1°, level
// 1, every 2 s and 2°. From an angle step of 4°, or a step of 10 s, a level beyond.
constexpr double kLevelOneStep = 0.5;  // s
constexpr double kLevelOneAngle = 1.0 * kDegree;
constexpr double kBeyondLevelOneAngle = 4.0 * kDegree;
constexpr int kMostSubsteps = 10;
struct LevelLimits {
  double substep;  // s
  double angle;    // rad
};
constexpr LevelLimits kLevelLimits[] = {{0.1, 0.2 * kDegree}, {2.0, 2.0 * kDegree}};

// The airspeed that the host adds to the vessel's in the damping of its rotation, m/s.
constexpr double kDampingAirspeed = 30.0;

// The DeltaGlider's yaw terms, fitted by least squares to the yaw acceleration of every 0.02 s
// step of the cruise's recordings after the kick, at each step's dynamic pressure, against the
// slip, the yaw rate, the rudder's position as it moved in the step and the yaw groups' levels
// (within 2e-5 rad/s², some 0.1 % of the kick's acceleration). The slow glider's flight at 130
// to 195 m/s, gear down, fitted alone, gives the same rudder, thrusters and damping within 3 %
// once the damping is scaled with (V + 30 m/s)², as the host scales it, and a weathervane 8 %
// weaker. The side force's turn of the path is the slip's rate beyond the yaw rate against the
// slip: 0.0175/s in cruise, 0.023/s in the slow flight, the same per Pa/(m/s) within 6 %.
const Airframe kDeltaGlider{"DeltaGlider",  4.482e-5, 4.214e-5, 1.705e-5, 0.05201, {37800.0, 570.0},
                            RecordedCruise, 0.0,      0.0,      0.0,      2.64e-4};

// Atlantis's, fitted in the same way to its glide at 0.02 s (within 1.3e-5 rad/s²), its RCS off;
// it starts the glide with the recordings' slip of 1.4° and yaw rate of -0.11°/s, and its
// diving path turns by itself at 0.07°/s, besides the side force's 0.045/s of the slip.
const Airframe kAtlantis{
    "Atlantis",    1.781e-5,        2.626e-5,         7.561e-6,       0.0,    {30700.0, 262.0},
    RecordedGlide, 1.405 * kDegree, 0.1062 * kDegree, 0.07 * kDegree, 3.84e-4};

// A flight's condition given every 4 s from simulation time 0, in steps of 0.05 s between.
ConditionSchedule EveryFourSeconds(const std::vector<Condition>& given) {
  constexpr double kInterval = 4.0;
  constexpr double kSpacing = 0.05;
  std::vector<TimedCondition> steps;
  const double end = kInterval * static_cast<double>(given.size() - 1);
  for (long index = 0; index * kSpacing <= end + 1e-9; ++index) {
    const double time = index * kSpacing;
    const std::size_t at = std::min(given.size() - 2, static_cast<std::size_t>(time / kInterval));
    const double part = time / kInterval - static_cast<double>(at);
    const Condition& from = given[at];
    const Condition& to = given[at + 1];
    steps.push_back({time,
                     {from.dynamicPressure + part * (to.dynamicPressure - from.dynamicPressure),
                      from.airspeed + part * (to.airspeed - from.airspeed)}});
  }
  return ConditionSchedule(std::move(steps));
}

}  // namespace

const Airframe& DeltaGlider() { return kDeltaGlider; }
const Airframe& Atlantis() { return kAtlantis; }

YawModel AtCondition(const Airframe& airframe, const Condition& condition) {
  const double q = condition.dynamicPressure;
  const double speedUp =
      condition.airspeed > 0.0 ? 1.0 + kDampingAirspeed / condition.airspeed : 1.0;
  YawModel model;
  model.naturalFrequency = std::sqrt(airframe.stiffness * q);
  const double damping = airframe.damping * q * speedUp * speedUp;
  model.dampingRatio =
      model.naturalFrequency > 0.0 ? damping / (2.0 * model.naturalFrequency) : 0.0;
  model.thrusterGain = airframe.thrusterGain;
  model.rudderGain = airframe.rudderGain * q;
  model.slipRange = airframe.slipRange;
  model.pathTurnRate = airframe.pathTurnRate;
  model.sideForce = condition.airspeed > 0.0 ? airframe.sideForce * q / condition.airspeed : 0.0;
  return model;
}

Condition ConditionSchedule::At(double simt, double stepLength) const {
  if (steps_.empty()) {
    return {};
  }
  const auto after =
      std::upper_bound(steps_.begin(), steps_.end(), simt + stepLength / 2,
                       [](double time, const TimedCondition& step) { return time < step.time; });
  return after == steps_.begin() ? steps_.front().condition : std::prev(after)->condition;
}

// As the recordings give them, every 4 s: the cruise's at 0.05 s steps, Atlantis's and the slow
// glider's at 0.02 s.
ConditionSchedule RecordedCruise() {
  return EveryFourSeconds({{33667, 570},
                           {34657, 570},
                           {35653, 570},
                           {36611, 570},
                           {37492, 570},
                           {38259, 570},
                           {38877, 570},
                           {39318, 570},
                           {39559, 570},
                           {39590, 570},
                           {39410, 570},
                           {39027, 570}});
}

ConditionSchedule RecordedSlowFlight() {
  return EveryFourSeconds({{8938, 130.0},
                           {9039, 130.4},
                           {10454, 139.0},
                           {13150, 153.8},
                           {17131, 172.1},
                           {22388, 192.0}});
}

ConditionSchedule RecordedGlide() {
  return EveryFourSeconds({{23050, 271.8},
                           {23624, 268.5},
                           {24578, 266.5},
                           {25854, 265.5},
                           {27384, 264.9},
                           {29096, 264.3},
                           {30910, 263.4},
                           {32748, 262.0},
                           {34534, 259.9},
                           {36198, 257.1},
                           {37688, 253.5}});
}

double SlipAcceleration(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                        double stepLength) {
  const double omega = model.naturalFrequency;
  // The vessel's own weathervane stability and its aerodynamic damping, which the host never
  // lets reverse the rotation within one step.
  const double restoring = -omega * omega * state.slip;
  const double damping =
      -std::min(2.0 * model.dampingRatio * omega, 1.0 / stepLength) * state.slipRate;
  // The two yaw groups fire against each other; the rudder pushes with the sign of its level.
  const double thrusters = model.thrusterGain * (levels.group6 - levels.group5);
  const double rudder = model.rudderGain * levels.rudder;
  return restoring + damping + thrusters + rudder;
}

double MoveControlSurface(double position, double level, double stepLength, double delay) {
  if (!(delay > 0.0)) {
    return level;
  }
  const double most = stepLength / delay;
  return position + std::clamp(level - position, -most, most);
}

std::optional<Substeps> HostSubsteps(double stepLength, double slipRate) {
  const double angleStep = std::fabs(slipRate) * stepLength;
  if (!(stepLength < kLongestStep) || !(angleStep < kBeyondLevelOneAngle)) {
    return std::nullopt;
  }
  const int level = stepLength < kLevelOneStep && angleStep < kLevelOneAngle ? 0 : 1;
  const LevelLimits& limits = kLevelLimits[level];
  const double needed = std::max(stepLength / limits.substep, angleStep / limits.angle);
  return Substeps{level, std::clamp(static_cast<int>(std::ceil(needed)), 1, kMostSubsteps)};
}

std::optional<YawState> TakeHostStep(const YawModel& model, const YawState& state,
                                     const ActuatorLevels& levels, double stepLength) {
  const std::optional<Substeps> substeps = HostSubsteps(stepLength, state.slipRate);
  if (!substeps) {
    return std::nullopt;
  }
  const double a = SlipAcceleration(model, state, levels, stepLength);
  // The path turns with the side force of the step's start, held like the torques.
  const double pathTurn = model.pathTurnRate - model.sideForce * state.slip;
  const double h = stepLength / substeps->count;
  YawState next = state;
  for (int i = 0; i < substeps->count; ++i) {
    const double before = next.previousAcceleration;
    if (substeps->level == 0) {
      next.slip += h * (next.slipRate + pathTurn + before * h / 2);
      next.slipRate += a * h;
    } else {
      next.slip += h * (next.slipRate + pathTurn) + h * h * (before + 2 * a) / 6;
      next.slipRate += h * (before + 5 * a) / 6;
    }
    next.previousAcceleration = a;
  }
  return AtRestIfNegligible(next);
}

}  // namespace fly
