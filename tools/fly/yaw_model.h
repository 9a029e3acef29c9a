// The model vessel: the yaw-plane motion of a winged vessel at constant speed, reduced to a
// lightly damped oscillation of the slip angle that the rudder and the yaw thrusters push on.
#pragma once

namespace fly {

struct YawModel {
  double naturalFrequency = 1.5;  // rad/s, of the undamped weathervane oscillation
  double dampingRatio = 0.05;     // of that oscillation, without the damper
  // Slip acceleration in rad/s² for a full level: group 6 pushes the slip up, group 5 down.
  double thrusterGain = 0.1;
  // Slip acceleration in rad/s² for a full rudder level; a positive level pushes the slip up.
  double rudderGain = 0.15;
};

struct YawState {
  double slip = 0.0;      // rad
  double slipRate = 0.0;  // rad/s
};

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
// observer sees the slip at the end of every integration substep. A slip or slip rate far below
// anything the rig can show (1e-200) is taken as zero, so that a motion that dies away ends at
// rest.
YawState Advance(const YawModel& model, const YawState& state, const ActuatorLevels& levels,
                 double start, double duration, SlipObserver& observer);

}  // namespace fly
