// One flight of the model vessel with the real module on the stand-in host: a scripted pilot
// selects a damper mode with the mode chord, then the vessel is given an initial slip and flown
// on, and what the slip and the actuators did is measured.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "damper/damper_mode.h"
#include "yaw_model.h"

namespace fly {

// The slip counts as settled once it stays inside this band, in rad.
constexpr double kSettleBand = 0.005;

struct FlightSettings {
  YawModel model;
  double stepLength = 1.0 / 60.0;  // s of simulation time per host step
  double initialSlip = 0.1;        // rad, given to the vessel once the mode is selected
  double flightTime = 60.0;        // s flown after that
};

// One host step of the flight.
struct Sample {
  double time;            // s since the initial slip was given
  double slip;            // rad, the reading that the module took in this step
  ActuatorLevels levels;  // as the module left them after this step
};

// Receives every host step of the flights as they are flown, so that what is written of them
// takes no memory that grows with the flight's length.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void Take(DamperMode mode, const Sample& sample) = 0;
};

// Hands every sample on to each of its sinks, in the order they were added.
class SampleSinks : public SampleSink {
 public:
  void Add(SampleSink& sink) { sinks_.push_back(&sink); }
  void Take(DamperMode mode, const Sample& sample) override {
    for (SampleSink* sink : sinks_) {
      sink->Take(mode, sample);
    }
  }

 private:
  std::vector<SampleSink*> sinks_;
};

// What a flight's table rows need, measured as the flight goes.
struct FlightResult {
  DamperMode mode;
  // s after the initial slip from which the slip stays inside the band for good; none when it
  // leaves the band in the last quarter of the flight.
  std::optional<double> settleTime;
  // rad, the largest slip magnitude once the slip has first swung through zero; 0 when it never
  // does.
  double largestSlipAfterFirstSwing = 0.0;
  // rad, the largest slip magnitude in the last quarter of the flight.
  double residualSwing = 0.0;
  double thrusterUse = 0.0;  // the time integral of both groups' levels, in level·s
  double rudderUse = 0.0;    // the time integral of the rudder level's magnitude, in level·s
};

// The modes that a flight can select: the three driving modes and Off, the undamped reference.
const std::vector<DamperMode>& FlownModes();
const char* ModeName(DamperMode mode);

// One host step at simulation time simt, with the keys as the pilot left them.
using HostStep = std::function<void(double simt)>;

// Simulation time of the host step with this index, for steps of a fixed length from time 0.
double StepTime(long index, double stepLength);

// The scripted pilot at the start of a simulation session, in mode Unset: from the step with
// this index on, presses the mode chord (Right Ctrl + F11) as often as it takes to reach the
// mode, each time holding it for one step and then letting go, and more than the module's
// hold-off of simulation time apart. Returns the index of the first step after the last press.
long SelectMode(DamperMode mode, double stepLength, long index, const HostStep& step);

// A fresh load of the module, a fresh world with the model vessel in focus, one simulation
// session: the selection, the initial slip and the flight, each step of which goes to the sink
// when there is one.
FlightResult Fly(const FlightSettings& settings, DamperMode mode, SampleSink* sink = nullptr);

// One flight in each of the flown modes, in their order.
std::vector<FlightResult> FlyEveryMode(const FlightSettings& settings, SampleSink* sink = nullptr);

// The flights of every mode at one step length.
struct SweepRow {
  double stepLength;
  std::vector<FlightResult> flights;
};

// Step lengths from 60 steps a second to one, closer together where the damper gives out.
const std::vector<double>& SweepStepLengths();
// Every mode flown at each of those step lengths, the rest of the settings unchanged.
std::vector<SweepRow> Sweep(const FlightSettings& settings);

}  // namespace fly
