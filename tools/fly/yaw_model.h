// The vessels of the rig: the yaw-plane motion of a winged vessel at constant speed, reduced to
// a damped oscillation of the slip angle that the rudder and the yaw thrusters push on. The
// rig's own model vessel is lightly damped and carried through a host step by a fine
// integration; the DeltaGlider is fitted to flights in the simulator's own core and carried
// through a step as that core carries it.
#pragma once

namespace fly {

// How the motion is carried through one host step with the levels held.
enum class Propagation {
  // Integrated finely: the motion as it is, whatever the step's length.
  Exact,
  // As the recordings show the simulator's core doing it: the yaw acceleration is taken at the
  // start of the step and held over it, and the heading moves with the slip rate extrapolated
  // from this step's start and the step before's (a two-step Adams-Bashforth step), which fits
  // the recorded steps of 0.1 s closely. Over long steps this lags behind the motion, and it is
  // what makes the rudder modes of the real vessel swing at 0.1 s steps. At 0.25 s the core's
  // heading follows the mean of the step's two rates more nearly, and there this propagation
  // swings the rudder alone nearly three times as wide as the core.
  HostStep,
};

struct YawModel {
  double naturalFrequency = 1.5;  // rad/s, of the undamped weathervane oscillation
  double dampingRatio = 0.05;     // of that oscillation, without the damper
  // Slip acceleration in rad/s² for a full level: group 6 pushes the slip up, group 5 down.
  double thrusterGain = 0.1;
  // Slip acceleration in rad/s² for a full rudder level; a positive level pushes the slip up.
  double rudderGain = 0.15;
  Propagation propagation = Propagation::Exact;
};

// The recordings' flight: 570 m/s at 14.7 km, in Pa.
constexpr double kRecordedDynamicPressure = 33000.0;

// The DeltaGlider at this dynamic pressure, in Pa. Its weathervane stability, its aerodynamic
// damping and its rudder's push scale with the dynamic pressure; at 0 only the yaw thrusters and
// the vessel's inertia act.
YawModel DeltaGlider(double dynamicPressure);

struct YawState {
  double slip = 0.0;      // rad
  double slipRate = 0.0;  // rad/s
  // rad/s, at the start of the step before, for the host's extrapolation of the heading.
  double previousSlipRate = 0.0;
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

// Receives the slip at every instant the integration passes through, in order.
class SlipObserver {
 public:
  virtual ~SlipObserver() = default;
  virtual void Observe(double time, double slip) = 0;
};

// Slip acceleration in rad/s².
double SlipAcceleration(const YawModel& model, const YawState& state, const ActuatorLevels& levels);

// Flies the model for the given time with the levels held, from simulation time start. The
// observer sees the slip at the end of every integration substep (of the step itself for a
// model carried as the host carries it). A slip or slip rate far below
// anything the rig can show (1e-200) is taken as zero, so that a motion that dies away ends at
// rest.
YawState Advance(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                 double start, double duration, SlipObserver& observer);

}  // namespace fly
