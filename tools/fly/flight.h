// One flight of a vessel with the real module on the stand-in host: a scripted pilot selects a
// damper mode with the mode chord, then the vessel is given an initial slip, or kicked as in the
// recordings of the simulator's own core, and flown on, and what the slip and the actuators did
// is measured.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "damper/damper_mode.h"
#include "line_watch.h"
#include "yaw_model.h"

namespace fly {

// The slip counts as settled once it stays inside this band, in rad.
constexpr double kSettleBand = 0.005;

// The recordings' schedule: the mode chord held for one step at each of these times as often as
// the mode needs, then a kick of the yaw rate in the step at kKickTime. A positive kick of the
// yaw rate drives the slip negative.
constexpr double kRecordedPressTimes[] = {0.5, 1.0, 1.5, 2.0};  // s
constexpr double kKickTime = 4.0;                               // s
constexpr double kKick = 3.0 * M_PI / 180.0;                    // rad/s of yaw rate
constexpr double kRecordedFlightTime = 40.0;                    // s flown from the kick
// How the recordings judge a flight: the slip counts as settled once it stays below kRecordedBand
// on every step, and it keeps swinging when its peak to peak over the last kSwingWindow of the
// flight exceeds kSwingLimit.
constexpr double kRecordedBand = 0.1 * M_PI / 180.0;  // rad
constexpr double kSwingLimit = 0.05 * M_PI / 180.0;   // rad
constexpr double kSwingWindow = 20.0;                 // s
// A flight that ends sooner than this after the kick (it reached the ground) has no last 20 s to
// judge: it is judged by its settling time alone, and two such flights agree when both settle
// within kSettlingAgreement of each other.
constexpr double kShortestSwingJudged = 30.0;  // s
constexpr double kSettlingAgreement = 1.5;     // s

// A flight; by default that of the rig's own model vessel, given an initial slip.
struct FlightSettings {
  // The model vessel's terms; unused where an airframe is flown.
  YawModel model;
  // A real vessel, flown through the condition of the schedule; none for the model vessel.
  const Airframe* airframe = nullptr;
  ConditionSchedule conditions;
  // s, the host's delay of the rudder: it follows the level set on it by at most the step's
  // length over this per step; 0 moves it at once. By default the host's common value.
  double rudderDelay = 1.0;
  double stepLength = 1.0 / 60.0;  // s of simulation time per host step
  double initialSlip = 0.1;        // rad, given to the vessel once the mode is selected
  double flightTime = 60.0;        // s flown after that
  // The recordings' schedule and judgement in place of the initial slip and the settling band.
  bool recordedSchedule = false;
  // On the recordings' schedule, the steps in which the pilot holds the mode chord, by index from
  // the first, in place of the schedule's: those in which a recording took them.
  std::optional<std::vector<long>> chordSteps;
  const char* vesselName = "Model vessel";
  // The vessel's terms in the step at simulation time simt.
  YawModel ModelAt(double simt) const;
  // rad: the slip within which the vessel's model holds.
  double SlipRange() const { return airframe ? airframe->slipRange : model.slipRange; }
};

// A real vessel's flight as the recordings fly it, at 60 frames a second: at one condition, or
// through the condition of the flight it is fitted to.
FlightSettings AirframeFlight(const Airframe& airframe, const Condition& condition);
FlightSettings AirframeFlight(const Airframe& airframe);
// The DeltaGlider's slow flight through its recorded condition, which reached the ground
// 16.6 s after the kick.
FlightSettings SlowGliderFlight();
// The DeltaGlider's, at this dynamic pressure (Pa) and its cruise's airspeed.
FlightSettings DeltaGliderFlight(double dynamicPressure = DeltaGlider().condition.dynamicPressure);

// One host step of the flight.
struct Sample {
  double time;            // s since the initial slip was given, or since the kick
  double slip;            // rad, the reading that the module took in this step
  ActuatorLevels levels;  // as the module left them after this step
  double rudder;          // the rudder's actual position, which the vessel flies this step with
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

// A flight judged as the recordings of the simulator's core are, from the slip of every step
// from the initial slip or the kick on.
struct RecordedJudgement {
  double peakSlip = 0.0;  // rad, the slip of the largest magnitude, with its sign
  double swing = 0.0;     // rad, the slip's peak to peak over the last kSwingWindow
  // s from the initial slip or the kick to the first step after which every step's slip is
  // inside kRecordedBand; none when the last step's is not.
  std::optional<double> settleTime;
  // s from the initial slip or the kick to where the slip left the range of the vessel's model:
  // the flight ended there.
  std::optional<double> divergedAt = std::nullopt;
  // rad, the largest slip magnitude over the last kSwingWindow.
  double windowSlip = 0.0;
  // Whether the flight is too short for the last kSwingWindow to tell anything.
  bool bySettlingAlone = false;
  bool Settles() const {
    if (divergedAt) {
      return false;
    }
    return bySettlingAlone ? settleTime.has_value() : swing <= kSwingLimit;
  }
  bool KeepsSwinging() const { return !Settles(); }
};

// Whether the rig's flight bears out a recording's verdict: both settle, both keep swinging, or
// the rig diverges where the recording keeps swinging beyond the range of the vessel's model
// (slipRange, rad); of flights judged by their settling time alone, both settle within
// kSettlingAgreement of each other, or neither settles.
bool VerdictsAgree(const RecordedJudgement& recording, const RecordedJudgement& rig,
                   double slipRange);

// Judges the slip of every step as the recordings do, as the steps come.
class RecordedWatch {
 public:
  // For a flight of this length, in steps of this length, from the initial slip or the kick.
  RecordedWatch(double flightTime, double stepLength);
  // The slip read in the step at this time since the initial slip or the kick.
  void Take(double time, double slip);
  // The flight ended at this time, the slip out of the model's range.
  void Diverged(double time) { divergedAt_ = time; }
  RecordedJudgement Judgement() const;

 private:
  double windowStart_;
  bool bySettlingAlone_;
  std::optional<double> divergedAt_;
  double peakSlip_ = 0.0;
  std::optional<double> settledFrom_;
  double lowest_ = INFINITY;
  double highest_ = -INFINITY;
};

// What a flight's table rows need, measured as the flight goes.
struct FlightResult {
  DamperMode mode = Off;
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
  // The time integral of the rudder's actual position's magnitude, in level·s: less than its
  // level's where the rudder runs behind a level that reverses faster than it can follow.
  double rudderMoved = 0.0;
  // Judged as the recordings are; its divergedAt is where the flight diverged and ended, if it
  // did, whichever way it is judged.
  RecordedJudgement recorded = {};
  // What the mode line said from the initial slip or the kick on.
  LineFigures line = {};
};

// The modes that a flight can select: the three driving modes and Off, the undamped reference.
const std::vector<DamperMode>& FlownModes();
// The mode's name in the module's code: Rcs, RudderOnly.
const char* ModeName(DamperMode mode);
// The mode as the pilot's guide names it: RCS, rudder only, rudder and RCS, off.
const char* ModeWords(DamperMode mode);

// A fresh load of the module, loaded and initialised as the host does it, and a fresh world,
// its trace off, with the one vessel in focus.
void StartSession(const char* vessel);

// The mode chord held down (Right Ctrl + F11), or let go.
void HoldModeChord(bool down);
// The presses of the mode chord that lead from Unset to the mode.
int PressesFromUnset(DamperMode mode);
// The host's side of one step of the vessel: it reports this slip and the module runs.
void StepModuleOn(const char* vessel, double slip, double simt, double stepLength);

// One host step at simulation time simt, with the keys as the pilot left them.
using HostStep = std::function<void(double simt)>;

// Simulation time of the host step with this index, for steps of a fixed length from time 0.
double StepTime(long index, double stepLength);

// The scripted pilot at the start of a simulation session, in mode Unset: from the step with
// this index on, presses the mode chord (Right Ctrl + F11) as often as it takes to reach the
// mode, each time holding it for one step and then letting go, and more than the module's
// hold-off of simulation time apart. Returns the index of the first step after the last press.
long SelectMode(DamperMode mode, double stepLength, long index, const HostStep& step);

// The index of the step in which the recordings' vessel is kicked: the first that starts at or
// after kKickTime (at 0.3 and 0.6 s steps the one from 4.2 s).
long KickStep(double stepLength);

// The indices of the steps in which the recordings' pilot holds the mode chord to reach the mode
// from Unset: the steps nearest each of kRecordedPressTimes, each at least two steps and more
// than the module's hold-off after the one before, so that even long steps see every press.
std::vector<long> RecordedPresses(DamperMode mode, double stepLength);

// A fresh load of the module, a fresh world with the model vessel in focus, one simulation
// session: the selection, the initial slip or the kick, and the flight, each step of which goes
// to the sink when there is one.
FlightResult Fly(const FlightSettings& settings, DamperMode mode, SampleSink* sink = nullptr);

// One flight in each of the flown modes, in their order.
std::vector<FlightResult> FlyEveryMode(const FlightSettings& settings, SampleSink* sink = nullptr);

// The flights of every mode at one step length.
struct SweepRow {
  double stepLength;
  std::vector<FlightResult> flights;
};

// Step lengths from 60 steps a second to one, closer together where the damper gives out and
// where the rudder modes do under the rudder's rate limit.
const std::vector<double>& SweepStepLengths();
// Every mode flown at each of those step lengths, the rest of the settings unchanged.
std::vector<SweepRow> Sweep(const FlightSettings& settings);

}  // namespace fly
