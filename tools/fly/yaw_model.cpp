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

// The host's four levels of integration. The step's length gives the first: level 0 below
// 0.5 s, 1 below 10 s, 2 below 100 s, else 3; then the level goes up while the angle step
// |ω|·Δt is at least the level's limit (level 3 has none). Each level takes a substep at least
// every so many seconds and every so many degrees of turn, and at most ten of them.
constexpr int kMostSubsteps = 10;
struct LevelLimits {
  double fromStep;  // s: the shortest step that starts at this level
  double angle;     // rad: the angle step from which the level above takes over
  double substep;   // s
  double turn;      // rad, of a substep
};
constexpr LevelLimits kLevelLimits[] = {{0.0, 1.0 * kDegree, 0.1, 0.2 * kDegree},
                                        {0.5, 4.0 * kDegree, 2.0, 2.0 * kDegree},
                                        {10.0, 10.0 * kDegree, 20.0, 5.0 * kDegree},
                                        {100.0, INFINITY, 200.0, 20.0 * kDegree}};
constexpr int kHighestLevel = static_cast<int>(std::size(kLevelLimits)) - 1;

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

Substeps HostSubsteps(double stepLength, double slipRate) {
  const double angleStep = std::fabs(slipRate) * stepLength;
  int level = 0;
  while (level < kHighestLevel && !(stepLength < kLevelLimits[level + 1].fromStep)) {
    ++level;
  }
  while (level < kHighestLevel && !(angleStep < kLevelLimits[level].angle)) {
    ++level;
  }
  const LevelLimits& limits = kLevelLimits[level];
  const double needed = std::max(stepLength / limits.substep, angleStep / limits.turn);
  // Written so that a rate that is no number takes the most substeps, not an undefined count.
  const int count = needed < kMostSubsteps ? static_cast<int>(std::ceil(needed)) : kMostSubsteps;
  return Substeps{level, std::max(count, 1)};
}

namespace {

// One substep of length h at the host's level: the first stage takes the acceleration of the
// substep before (before), the others the step's held acceleration a. The slip also moves with
// the path's turn, held like the torques.
void TakeSubstep(int level, double h, double a, double pathTurn, YawState& state) {
  const double before = state.previousAcceleration;
  switch (level) {
    case 0:
      state.slip += h * (state.slipRate + pathTurn + before * h / 2);
      state.slipRate += a * h;
      break;
    case 1:
      state.slip += h * (state.slipRate + pathTurn) + h * h * (before + 2 * a) / 6;
      state.slipRate += h * (before + 5 * a) / 6;
      break;
    case 2:
      state.slip += h * (state.slipRate + pathTurn) + h * h * (3 * before + 17 * a) / 40;
      state.slipRate += h * (3 * before + 37 * a) / 40;
      break;
    default:
      state.slip += h * (state.slipRate + pathTurn) + h * h * a / 2;
      state.slipRate += h * a;
      break;
  }
  state.previousAcceleration = a;
}

}  // namespace

YawState TakeHostStep(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                      double stepLength) {
  const Substeps substeps = HostSubsteps(stepLength, state.slipRate);
  const double a = SlipAcceleration(model, state, levels, stepLength);
  // The path turns with the side force of the step's start, held like the torques.
  const double pathTurn = model.pathTurnRate - model.sideForce * state.slip;
  const double h = stepLength / substeps.count;
  YawState next = state;
  for (int i = 0; i < substeps.count; ++i) {
    TakeSubstep(substeps.level, h, a, pathTurn, next);
  }
  return AtRestIfNegligible(next);
}

}  // namespace fly
