// The vessels of the rig: the yaw-plane motion of a winged vessel, reduced to a damped
// oscillation of the slip angle that the rudder and the yaw thrusters push on, carried through
// each host step as the simulator's core carries a vessel's state. The rig's own model vessel
// has fixed terms; the DeltaGlider and Atlantis are fitted to flights in the simulator's own
// core, and their terms follow the condition of the flight as the host scales them.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace fly {

// The vessel's terms at one condition.
struct YawModel {
  double naturalFrequency = 1.5;  // rad/s, of the undamped weathervane oscillation
  double dampingRatio = 0.05;     // of that oscillation, without the damper
  // Slip acceleration in rad/s² for a full level: group 6 pushes the slip up, group 5 down.
  double thrusterGain = 0.1;
  // Slip acceleration in rad/s² for a full rudder level; a positive level pushes the slip up.
  double rudderGain = 0.15;
  // rad: the slip within which the model holds. The model vessel's is where it would fly
  // sideways, past which the slip as an angle means nothing.
  double slipRange = M_PI / 2;
  // rad/s: how fast the flight path turns of itself, which moves the slip on top of the
  // vessel's own rotation (a slip rate of -pathTurnRate is a vessel turning with its path).
  double pathTurnRate = 0.0;
  // 1/s: how fast the side force that the slip makes turns the path toward the nose, per rad of
  // slip, which takes the slip down without any turn of the vessel.
  double sideForce = 0.0;
};

// The air the vessel flies through.
struct Condition {
  double dynamicPressure = 0.0;  // Pa, ρV²/2
  double airspeed = 0.0;         // m/s, the speed relative to the air
};

// The condition of one host step of a recording.
struct TimedCondition {
  double time;  // s, the step's simulation time
  Condition condition;
};

// The condition through a flight: one constant condition, or that of each step of a recording.
class ConditionSchedule {
 public:
  ConditionSchedule() = default;
  explicit ConditionSchedule(const Condition& constant) : steps_{{0.0, constant}} {}
  explicit ConditionSchedule(std::vector<TimedCondition> steps) : steps_(std::move(steps)) {}
  // The condition of the step at simulation time simt: that of the last step that starts no
  // later than half a step after it; the first step's before the first; none, still air, in an
  // empty schedule.
  Condition At(double simt, double stepLength) const;

 private:
  std::vector<TimedCondition> steps_;
};

// A real vessel's yaw terms, as the host scales them with the condition: the weathervane's
// stiffness and the rudder's push grow with the dynamic pressure q; the damping of the rotation
// is a torque of -min(c ρ (V + 30 m/s)² / 2, I/Δt) ω, that is q (1 + 30 m/s / V)² times the
// damping coefficient below, at most 1/Δt, per unit of the moment of inertia I.
struct Airframe {
  const char* name;     // as the tables and the plot name it
  double stiffness;     // 1/s² per Pa
  double damping;       // 1/s per Pa of ρ(V + 30 m/s)²/2
  double rudderGain;    // rad/s² per Pa, at full level
  double thrusterGain;  // rad/s² at full level, whatever the air; 0 where the RCS is off
  // The condition of a flight at one condition unless told otherwise: the average, from the
  // kick on, of the flight it is fitted to.
  Condition condition;
  // The condition of that flight step by step, which the vessel flies unless told otherwise.
  ConditionSchedule (*fittedFlight)();
  // The slip (rad) and slip rate (rad/s) that the flight starts with, at simulation time 0.
  double startSlip = 0.0;
  double startSlipRate = 0.0;
  // rad/s, the flight path's own turn rate (see YawModel).
  double pathTurnRate = 0.0;
  // The side force's turn of the path per rad of slip, in 1/s per Pa/(m/s) of the dynamic
  // pressure over the airspeed: a side force of q S C_Yβ β turns the path at that over m V.
  double sideForce = 0.0;
  // rad: past about 20° of slip the fin's lift no longer grows with its angle (and the
  // weathervane's moment, as sin 2β, is some 8 % short of linear), so the fit no longer holds.
  double slipRange = 20.0 * M_PI / 180.0;
  // Whether its yaw thruster groups push nothing and read 0 in this flight.
  bool RcsOff() const { return thrusterGain == 0.0; }
};

// The DeltaGlider (DG-S) of the recordings: cruising at 570 m/s and 14.7 km.
const Airframe& DeltaGlider();
// Space Shuttle Atlantis gliding toward Edwards, its RCS off.
const Airframe& Atlantis();

// The airframe's terms at this condition. At a dynamic pressure of 0, in space, only the yaw
// thrusters and the vessel's inertia act.
YawModel AtCondition(const Airframe& airframe, const Condition& condition);

// The cruise of the recordings: their dynamic pressure as the glider slowly descends and speeds
// up (34.6 kPa at the kick, some 38 kPa on average after it), at 570 m/s. The recordings that
// have no column of their condition fly this.
ConditionSchedule RecordedCruise();
// Atlantis's glide: its dynamic pressure rises from 23.6 kPa at the kick to 37.7 kPa 36 s later
// as it dives into denser air, its airspeed falls from 268 to 254 m/s.
ConditionSchedule RecordedGlide();
// The DeltaGlider set level at 1500 m and 130 m/s, gear down: its nose drops, and its dynamic
// pressure rises from 9.0 kPa at the kick to 22.4 kPa 12 s later, its airspeed to 192 m/s.
ConditionSchedule RecordedSlowFlight();

struct YawState {
  double slip = 0.0;      // rad
  double slipRate = 0.0;  // rad/s
  // rad/s², the slip's acceleration in the last substep of the step before, which the host's
  // integration carries into the next step.
  double previousAcceleration = 0.0;
};

// A control surface's position after one host step: it moves toward the level set on it by at
// most the step's length over the surface's delay, as the host moves it; a delay of 0 moves it
// there at once.
double MoveControlSurface(double position, double level, double stepLength, double delay);

// The levels that the module last set, held over a step as the host holds them.
struct ActuatorLevels {
  double group5 = 0.0;  // 0 to 1
  double group6 = 0.0;  // 0 to 1
  double rudder = 0.0;  // -1 to 1
};

// Slip acceleration in rad/s², taken at the start of a host step of this length: the damping
// of the rotation is at most 1/stepLength, as the host limits it.
double SlipAcceleration(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                        double stepLength);

// How the host cuts one step into substeps: its level of integration (0 to 3) and how many.
struct Substeps {
  int level;
  int count;
};

// The host's substeps for a step of this length at this slip rate.
Substeps HostSubsteps(double stepLength, double slipRate);

// The longest host step the rig takes, s: where the host's level 2 starts from the step alone.
// The real vessels are fitted at steps of at most 0.6 s, and a step of 10 s outlasts several of
// their swings, so that a flight there would show nothing that the fit can vouch for.
constexpr double kLongestStep = 10.0;

// Carries the vessel through one host step of this length as the host does, every torque taken
// at the step's start and held through its substeps. A slip or slip rate far below anything the
// rig can show (1e-200) is taken as zero, so that a motion that dies away ends at rest.
YawState TakeHostStep(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                      double stepLength);

}  // namespace fly
