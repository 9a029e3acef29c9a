#include "steady_step.h"

#include "flight.h"
#include "floor_calls.h"
#include "hostsim/world.h"
#include "hostsim/xrsound_library.h"
#include "plugin/callbacks.h"
#include "plugin/seam.h"
#include "sound/xrsound_engine.h"

namespace bench {

namespace {

constexpr const char* kVessel = "A";
// Long enough for whatever the module does in the first second after a mode change.
constexpr double kSettling = 2.0;

// The announcing session: the module's name with XRSound, the voice of Rcs and its volume.
constexpr const char* kXRSoundName = "Yawkeep";
constexpr int kRcsVoice = 1;
constexpr float kFullVolume = 1.0f;

// The engine that XRSound handed the module in the announcing session, through the module's own
// declaration of its interface.
xrsound::Engine* announcingEngine = nullptr;

void Step(double simt) { opcPreStep(simt, kStepLength, 0.0); }

// Flies on from the step with this index until every step is alike; returns the time of the
// next step.
double Settle(long index) {
  const long settled = index + static_cast<long>(kSettling / kStepLength);
  for (; index < settled; ++index) {
    Step(fly::StepTime(index, kStepLength));
  }
  return fly::StepTime(index, kStepLength);
}

// The engine that the add-on hands out in this session, asked for as the module asks: the same
// one that the module holds.
xrsound::Engine* SessionEngine() {
  using EngineRequest = xrsound::Engine* (*)(const char*);
  void* request = hostsim::LibraryExport("XRSound.dll", "GetModuleXRSoundEngineInstance");
  return request ? reinterpret_cast<EngineRequest>(request)(kXRSoundName) : nullptr;
}

// The floor's pieces, small enough to be inlined: the focus look-up, the slip reading and the
// first key poll of each chord; the actuators' calls are those of floor_calls.h.
const VESSEL* ReadStep() {
  const VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->GetSlipAngle();
  GetKeyState(VK_RCONTROL);
  GetKeyState(VK_RCONTROL);
  return vessel;
}

// The same with Right Ctrl + F12 held: the mode chord's F11 and the announce chord's F12 are
// asked for too.
const VESSEL* ReadAnnouncingStep() {
  const VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->GetSlipAngle();
  GetKeyState(VK_RCONTROL);
  GetKeyState(VK_F11);
  GetKeyState(VK_RCONTROL);
  GetKeyState(VK_F12);
  return vessel;
}

}  // namespace

void StartSteadySession() {
  fly::StartSession(kVessel);
  hostsim::SetSlip(kVessel, kSteadySlip);
}

double PrepareSteadySession(DamperMode mode) {
  StartSteadySession();
  return Settle(fly::SelectMode(mode, kStepLength, 0, Step));
}

double PrepareAnnouncingSession() {
  StartSteadySession();
  // In the process before the session's first step, which asks for the engine.
  hostsim::InstallXRSound(hostsim::XRSoundOptions{});
  const long index = fly::SelectMode(Rcs, kStepLength, 0, Step);
  hostsim::SetKeyDown(VK_RCONTROL, true);
  hostsim::SetKeyDown(VK_F12, true);
  const double next = Settle(index);
  announcingEngine = SessionEngine();
  return next;
}

void FloorReleased() { ReadStep(); }

void FloorRcs() {
  const VESSEL* vessel = ReadStep();
  Release(vessel);
  DriveThrusters(vessel);
}

void FloorRudderOnly() {
  const VESSEL* vessel = ReadStep();
  Release(vessel);
  DriveRudder(vessel);
}

void FloorRudderAndRcs() {
  const VESSEL* vessel = ReadStep();
  Release(vessel);
  DriveThrusters(vessel);
  DriveRudder(vessel);
}

// The engine is the stand-in's own class, reached through the module's declaration of its
// interface, as the module reaches it, so that the floor's PlayWav is the same virtual call; the
// sanitizer's check of the dynamic type would take the two declarations for a wrong type.
__attribute__((no_sanitize("vptr"))) void FloorRcsAnnounced() {
  const VESSEL* vessel = ReadAnnouncingStep();
  announcingEngine->PlayWav(kRcsVoice, false, kFullVolume);
  Release(vessel);
  DriveThrusters(vessel);
}

Floor FloorFor(DamperMode mode) {
  switch (mode) {
    case Rcs:
      return FloorRcs;
    case RudderOnly:
      return FloorRudderOnly;
    case RudderAndRcs:
      return FloorRudderAndRcs;
    case Unset:
    case Off:
      break;
  }
  return FloorReleased;
}

std::vector<SteadyFlight> SteadyFlights() {
  std::vector<SteadyFlight> flights;
  for (const DamperMode mode : {Unset, Rcs, RudderOnly, RudderAndRcs, Off}) {
    flights.push_back(SteadyFlight{fly::ModeName(mode),
                                   [mode] { return PrepareSteadySession(mode); }, FloorFor(mode)});
  }
  flights.push_back(
      SteadyFlight{"Rcs + F12 (XRSound)", PrepareAnnouncingSession, FloorRcsAnnounced});
  return flights;
}

}  // namespace bench
