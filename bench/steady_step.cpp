#include "steady_step.h"

#include "flight.h"
#include "hostsim/module_load.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "plugin/seam.h"

namespace bench {
namespace {

constexpr const char* kVessel = "A";
// Long enough for whatever the module does in the first second after a mode change.
constexpr double kSettling = 2.0;
// The levels for a command of -0.4: group 5 takes its magnitude, the rudder its sign.
constexpr double kGroupLevel = 0.4;
constexpr double kRudderLevel = -0.4;

void Step(double simt) { opcPreStep(simt, kStepLength, 0.0); }

// The floor's pieces, small enough to be inlined: the focus look-up, the slip reading and the
// first key poll of each chord; the release stage; the levels for the steady command.
const VESSEL* ReadStep() {
  const VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->GetSlipAngle();
  GetKeyState(VK_RCONTROL);
  GetKeyState(VK_RCONTROL);
  return vessel;
}

void Release(const VESSEL* vessel) {
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, 0.0);
  vessel->SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
}

void DriveThrusters(const VESSEL* vessel) {
  vessel->SetThrusterGroupLevel(THGROUP_YAW_NEGATIVE, kGroupLevel);
  vessel->SetThrusterGroupLevel(THGROUP_YAW_POSITIVE, 0.0);
}

void DriveRudder(const VESSEL* vessel) {
  vessel->SetControlSurfaceLevel(AIRCTRL_RUDDER, kRudderLevel);
}

}  // namespace

double PrepareSteadySession(DamperMode mode) {
  hostsim::LoadModuleAfresh();
  hostsim::ResetWorld();
  hostsim::SetTracing(false);
  hostsim::AddVessel(kVessel);
  hostsim::SetFocus(kVessel);
  hostsim::SetSlip(kVessel, kSteadySlip);
  InitModule(nullptr);
  long index = fly::SelectMode(mode, kStepLength, 0, Step);
  const long settled = index + static_cast<long>(kSettling / kStepLength);
  for (; index < settled; ++index) {
    Step(fly::StepTime(index, kStepLength));
  }
  return fly::StepTime(index, kStepLength);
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

}  // namespace bench
