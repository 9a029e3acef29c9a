#include "plugin/step.h"

#include "damper/actuators.h"
#include "damper/announcements.h"
#include "damper/control_law.h"
#include "damper/mode_chord.h"
#include "damper/mode_line.h"
#include "damper/swing_watch.h"
#include "plugin/module_state.h"
#include "plugin/seam.h"
#include "plugin/step_hints.h"

namespace {

struct Focus {
  OBJHANDLE object = nullptr;
  VESSEL* vessel = nullptr;
};

// The object that has the input focus and its vessel interface, fetched anew on every step;
// no vessel when the focus object is missing or is no vessel.
Focus FocusVessel() {
  Focus focus;
  focus.object = oapiGetFocusObject();
  if (Usually(focus.object != nullptr)) {
    focus.vessel = oapiGetVesselInterface(focus.object);
  }
  return focus;
}

// Once per load the history is seeded with a reading of its own, so that the first slip rate
// is taken against a real slip angle rather than the load value.
void SeedSlipHistory(const VESSEL& vessel) {
  if (Rarely(!moduleState.previousSlipSet)) {
    moduleState.previousSlipSet = true;
    moduleState.previousSlip = vessel.GetSlipAngle();
  }
}

void RememberStep(double slip, double simt) {
  moduleState.previousSlip = slip;
  moduleState.previousSimTime = simt;
}

}  // namespace

void RunStep(double simt) {
  PrepareAnnouncements();
  const Focus focus = FocusVessel();
  VESSEL* vessel = focus.vessel;
  if (Rarely(!vessel)) {
    return;
  }
  SeedSlipHistory(*vessel);
  const double slip = vessel->GetSlipAngle();
  const double yawCommand = ComputeYawCommand(slip, simt);
  PollModeChord(simt);
  const bool swinging = WatchSwing(focus.object, slip, simt);
  PollAnnounceChord(simt);
  DriveActuators(*vessel, yawCommand);
  RememberDrivenVessel(focus.object);
  AnnounceModeChange(simt);
  ShowModeLine(swinging);
  RememberStep(slip, simt);
}
