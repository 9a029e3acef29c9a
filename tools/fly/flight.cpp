#include "flight.h"

#include <algorithm>
#include <cmath>

#include "hostsim/module_load.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"

namespace fly {
namespace {

constexpr const char* kVessel = "model";
constexpr int kRightControl = 0xA3;
constexpr int kF11 = 0x7A;
// s of simulation time between the pilot's presses: more than the module's hold-off of 0.3 s.
constexpr double kPressSpacing = 0.5;
constexpr double kHoldOff = 0.3;  // s, the module's
// Modified Julian date at simulation time 0, passed on as the host would; the module ignores it.
constexpr double kStartDate = 55927.0;
constexpr double kSlowFlightTime = 16.6;  // s from the kick to just before the ground

// A level that the module has not set yet stands at rest. A vessel whose RCS is off holds its
// yaw groups at 0 whatever the module sets, as the host holds a group without propellant.
ActuatorLevels LevelsOf(const char* vessel, bool rcsOff) {
  const auto group = [&](int number) {
    return rcsOff ? 0.0 : hostsim::ThrusterGroupLevel(vessel, number).value_or(0.0);
  };
  return {group(5), group(6), hostsim::ControlSurfaceLevel(vessel, 1).value_or(0.0)};
}

// The host's side of one step: the vessel reports its slip, the module runs, and the levels
// it set are what the vessel flies with until the next step.
ActuatorLevels StepModule(double slip, double simt, double stepLength, bool rcsOff) {
  StepModuleOn(kVessel, slip, simt, stepLength);
  return LevelsOf(kVessel, rcsOff);
}

// Follows the slip through the flight for the settling time, the swing after the first and
// what is left of the motion in the flight's last quarter.
class SlipWatch {
 public:
  SlipWatch(double start, double end, double slip)
      : start_(start),
        lastQuarter_(end - (end - start) / 4.0),
        initialSlip_(slip),
        lastOutside_(start) {
    Observe(start, slip);
  }

  void Observe(double time, double slip) {
    const double magnitude = std::fabs(slip);
    if (!(magnitude < kSettleBand)) {
      lastOutside_ = time;
    }
    if (slip * initialSlip_ < 0.0) {
      swungThrough_ = true;
    }
    // Written so that a slip that is no number spoils the result rather than vanishing in it.
    if (swungThrough_ && !(magnitude <= largestAfterSwing_)) {
      largestAfterSwing_ = magnitude;
    }
    if (time >= lastQuarter_ && !(magnitude <= residualSwing_)) {
      residualSwing_ = magnitude;
    }
  }

  void Diverged() { diverged_ = true; }

  // Settled when the slip stays inside the band over the whole last quarter of the flight.
  std::optional<double> SettleTime() const {
    if (diverged_ || !(residualSwing_ < kSettleBand)) {
      return std::nullopt;
    }
    return lastOutside_ - start_;
  }
  double LargestAfterSwing() const { return largestAfterSwing_; }
  double ResidualSwing() const { return residualSwing_; }

 private:
  double start_;
  double lastQuarter_;
  double initialSlip_;
  double lastOutside_;  // the start of the flight while the slip has been inside the band
  bool swungThrough_ = false;
  bool diverged_ = false;
  double largestAfterSwing_ = 0.0;
  double residualSwing_ = 0.0;
};

}  // namespace

void HoldModeChord(bool down) {
  hostsim::SetKeyDown(kRightControl, down);
  hostsim::SetKeyDown(kF11, down);
}

int PressesFromUnset(DamperMode mode) {
  // The chord cycles Unset, Rcs, RudderOnly, RudderAndRcs, Off: one press per mode value.
  return static_cast<int>(mode);
}

void StepModuleOn(const char* vessel, double slip, double simt, double stepLength) {
  hostsim::SetSlip(vessel, slip);
  opcPreStep(simt, stepLength, kStartDate + simt / 86400.0);
}

void StartSession(const char* vessel) {
  hostsim::LoadModuleAfresh();
  hostsim::ResetWorld();
  hostsim::SetTracing(false);
  hostsim::AddVessel(vessel);
  hostsim::SetFocus(vessel);
  InitModule(nullptr);
}

const std::vector<DamperMode>& FlownModes() {
  static const std::vector<DamperMode> modes = {Off, Rcs, RudderOnly, RudderAndRcs};
  return modes;
}

const char* ModeWords(DamperMode mode) {
  switch (mode) {
    case Unset:
      return "not chosen";
    case Rcs:
      return "RCS";
    case RudderOnly:
      return "rudder only";
    case RudderAndRcs:
      return "rudder and RCS";
    case Off:
      return "off";
  }
  return "?";
}

const char* ModeName(DamperMode mode) {
  switch (mode) {
    case Unset:
      return "Unset";
    case Rcs:
      return "Rcs";
    case RudderOnly:
      return "RudderOnly";
    case RudderAndRcs:
      return "RudderAndRcs";
    case Off:
      return "Off";
  }
  return "?";
}

double StepTime(long index, double stepLength) { return static_cast<double>(index) * stepLength; }

long SelectMode(DamperMode mode, double stepLength, long index, const HostStep& step) {
  double lastPress = 0.0;  // the module's hold-off runs from simulation time 0 in a new session
  bool pressedLastStep = false;
  for (int presses = PressesFromUnset(mode); presses > 0; ++index) {
    const double simt = StepTime(index, stepLength);
    // A press is let go for at least one step, however long the steps are.
    const bool press = !pressedLastStep && simt - lastPress > kPressSpacing;
    HoldModeChord(press);
    step(simt);
    HoldModeChord(false);
    if (press) {
      lastPress = simt;
      --presses;
    }
    pressedLastStep = press;
  }
  return index;
}

namespace {

// The vessel in flight: its motion and its rudder's actual position, one host step at a time.
class VesselInFlight {
 public:
  explicit VesselInFlight(const FlightSettings& settings)
      : settings_(settings), rcsOff_(settings.airframe && settings.airframe->RcsOff()) {
    if (settings.airframe) {
      state_.slip = settings.airframe->startSlip;
      state_.slipRate = settings.airframe->startSlipRate;
    }
  }

  // The module reads the slip and sets the levels; then the slip rate changes by the kick,
  // the rudder moves toward its level, and the vessel flies the step with the rudder where it
  // is and the thrusters at their levels. False, the vessel as it was, when the step leaves the
  // range of the vessel's model.
  bool Step(double simt, double slipRateKick = 0.0) {
    const double h = settings_.stepLength;
    set_ = StepModule(state_.slip, simt, h, rcsOff_);
    state_.slipRate += slipRateKick;
    rudder_ = MoveControlSurface(rudder_, set_.rudder, h, settings_.rudderDelay);
    const YawState next =
        TakeHostStep(settings_.ModelAt(simt), state_, {set_.group5, set_.group6, rudder_}, h);
    if (!(std::fabs(next.slip) <= settings_.SlipRange())) {
      return false;
    }
    state_ = next;
    return true;
  }

  const YawState& State() const { return state_; }
  YawState& MutableState() { return state_; }
  const ActuatorLevels& Set() const { return set_; }
  double Rudder() const { return rudder_; }

 private:
  const FlightSettings& settings_;
  bool rcsOff_;
  YawState state_;
  ActuatorLevels set_;
  double rudder_ = 0.0;
};

// The first step of the flight proper, after the pilot's selection; the vessel flies straight
// until then.
long SelectForFlight(const FlightSettings& settings, DamperMode mode, VesselInFlight& vessel) {
  // The vessel flies straight until then, and stays in its model's range.
  const HostStep step = [&](double simt) { vessel.Step(simt); };
  if (!settings.recordedSchedule) {
    return SelectMode(mode, settings.stepLength, 0, step);
  }
  const std::vector<long> presses =
      settings.chordSteps ? *settings.chordSteps : RecordedPresses(mode, settings.stepLength);
  const long kick =
      std::max(KickStep(settings.stepLength), presses.empty() ? 0 : presses.back() + 1);
  for (long index = 0; index < kick; ++index) {
    const bool press = std::find(presses.begin(), presses.end(), index) != presses.end();
    HoldModeChord(press);
    step(StepTime(index, settings.stepLength));
    HoldModeChord(false);
  }
  return kick;
}

}  // namespace

RecordedWatch::RecordedWatch(double flightTime, double stepLength)
    : windowStart_(flightTime - kSwingWindow - stepLength / 2),
      bySettlingAlone_(flightTime < kShortestSwingJudged) {}

void RecordedWatch::Take(double time, double slip) {
  // Written so that a slip that is no number spoils the figures rather than vanishing in them.
  if (!(std::fabs(slip) <= std::fabs(peakSlip_))) {
    peakSlip_ = slip;
  }
  if (!(std::fabs(slip) < kRecordedBand)) {
    settledFrom_.reset();
  } else if (!settledFrom_) {
    settledFrom_ = time;
  }
  if (time >= windowStart_) {
    lowest_ = std::isnan(slip) ? slip : std::min(lowest_, slip);
    highest_ = std::max(highest_, slip);
  }
}

RecordedJudgement RecordedWatch::Judgement() const {
  RecordedJudgement judged;
  judged.peakSlip = peakSlip_;
  judged.swing = highest_ - lowest_;
  judged.settleTime = settledFrom_;
  if (divergedAt_) {
    judged.settleTime.reset();
    judged.divergedAt = divergedAt_;
  }
  judged.windowSlip = std::max(std::fabs(lowest_), std::fabs(highest_));
  judged.bySettlingAlone = bySettlingAlone_;
  return judged;
}

bool VerdictsAgree(const RecordedJudgement& recording, const RecordedJudgement& rig,
                   double slipRange) {
  if (rig.divergedAt) {
    return recording.KeepsSwinging() && recording.windowSlip > slipRange;
  }
  if (recording.bySettlingAlone || rig.bySettlingAlone) {
    // Neither settling agrees too: a flight that swings wider and wider until the ground.
    if (!recording.settleTime || !rig.settleTime) {
      return !recording.settleTime && !rig.settleTime;
    }
    return std::fabs(*recording.settleTime - *rig.settleTime) <= kSettlingAgreement;
  }
  return recording.Settles() == rig.Settles();
}

YawModel FlightSettings::ModelAt(double simt) const {
  return airframe ? AtCondition(*airframe, conditions.At(simt, stepLength)) : model;
}

FlightSettings AirframeFlight(const Airframe& airframe, const Condition& condition) {
  FlightSettings settings;
  settings.airframe = &airframe;
  settings.conditions = ConditionSchedule(condition);
  settings.flightTime = kRecordedFlightTime;
  settings.recordedSchedule = true;
  settings.vesselName = airframe.name;
  return settings;
}

FlightSettings AirframeFlight(const Airframe& airframe) {
  FlightSettings settings = AirframeFlight(airframe, airframe.condition);
  settings.conditions = airframe.fittedFlight();
  return settings;
}

FlightSettings SlowGliderFlight() {
  FlightSettings settings = AirframeFlight(DeltaGlider());
  settings.conditions = RecordedSlowFlight();
  settings.flightTime = kSlowFlightTime;
  return settings;
}

FlightSettings DeltaGliderFlight(double dynamicPressure) {
  return AirframeFlight(DeltaGlider(), {dynamicPressure, DeltaGlider().condition.airspeed});
}

long KickStep(double stepLength) {
  // A step that starts within a hundredth of a step of the kick's time starts at it: the sum of
  // the steps' lengths is not exact.
  return static_cast<long>(std::ceil(kKickTime / stepLength - 0.01));
}

std::vector<long> RecordedPresses(DamperMode mode, double stepLength) {
  std::vector<long> presses;
  for (int press = 0; press < PressesFromUnset(mode); ++press) {
    long index = std::lround(kRecordedPressTimes[press] / stepLength);
    // Simulation time 0 is where the hold-off starts in a new session.
    const long earliest = presses.empty() ? 0 : presses.back() + 2;
    const double after = presses.empty() ? 0.0 : StepTime(presses.back(), stepLength);
    index = std::max(index, earliest);
    while (!(StepTime(index, stepLength) - after > kHoldOff)) {
      ++index;
    }
    presses.push_back(index);
  }
  return presses;
}

FlightResult Fly(const FlightSettings& settings, DamperMode mode, SampleSink* sink) {
  const double h = settings.stepLength;
  StartSession(kVessel);
  VesselInFlight vessel(settings);
  const long first = SelectForFlight(settings, mode, vessel);

  const double start = StepTime(first, h);
  const long steps = std::max(1L, std::lround(settings.flightTime / h));
  if (!settings.recordedSchedule) {
    vessel.MutableState() = YawState{settings.initialSlip, 0.0};
  }
  SlipWatch watch(start, StepTime(first + steps, h), vessel.State().slip);
  // The recordings time a flight from the kick's time, whichever step the kick came in.
  const double origin = settings.recordedSchedule ? kKickTime : start;
  RecordedWatch recorded(settings.flightTime, h);
  LineWatch line(settings.flightTime, h);
  FlightResult result;
  result.mode = mode;
  for (long k = 0; k < steps; ++k) {
    const double simt = StepTime(first + k, h);
    const double slip = vessel.State().slip;
    // The kick comes after the module's work in its step: a rise of the yaw rate is a fall of
    // the slip rate.
    const bool flown = vessel.Step(simt, settings.recordedSchedule && k == 0 ? -kKick : 0.0);
    const ActuatorLevels& levels = vessel.Set();
    if (sink) {
      sink->Take(mode, Sample{simt - origin, slip, levels, vessel.Rudder()});
    }
    recorded.Take(simt - origin, slip);
    line.Take(simt - origin, LineSaysSwinging());
    result.thrusterUse += (levels.group5 + levels.group6) * h;
    result.rudderUse += std::fabs(levels.rudder) * h;
    result.rudderMoved += std::fabs(vessel.Rudder()) * h;
    if (!flown) {
      recorded.Diverged(simt + h - origin);
      watch.Diverged();
      break;
    }
    watch.Observe(simt + h, vessel.State().slip);
  }
  opcCloseRenderViewport();

  result.settleTime = watch.SettleTime();
  result.largestSlipAfterFirstSwing = watch.LargestAfterSwing();
  result.residualSwing = watch.ResidualSwing();
  result.recorded = recorded.Judgement();
  result.line = line.Figures();
  return result;
}

std::vector<FlightResult> FlyEveryMode(const FlightSettings& settings, SampleSink* sink) {
  std::vector<FlightResult> flights;
  for (DamperMode mode : FlownModes()) {
    flights.push_back(Fly(settings, mode, sink));
  }
  return flights;
}

const std::vector<double>& SweepStepLengths() {
  static const std::vector<double> lengths = {
      1.0 / 60, 1.0 / 30, 0.05, 1.0 / 15, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.6, 0.8, 1.0};
  return lengths;
}

std::vector<SweepRow> Sweep(const FlightSettings& settings) {
  std::vector<SweepRow> rows;
  for (double stepLength : SweepStepLengths()) {
    FlightSettings swept = settings;
    swept.stepLength = stepLength;
    rows.push_back(SweepRow{stepLength, FlyEveryMode(swept)});
  }
  return rows;
}

}  // namespace fly
