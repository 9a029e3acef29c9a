#include "mode_line_steps.h"

#include "damper/mode_line.h"
#include "floor_calls.h"
#include "hostsim/annotations.h"
#include "hostsim/world.h"
#include "plugin/callbacks.h"
#include "plugin/seam.h"
#include "steady_step.h"

namespace bench {
namespace {

// s between steps: longer than the chord's hold-off of 0.3 s, so that every step takes the
// chord held down as a new press.
constexpr double kPressStep = 0.31;
// A session's first step comes within the hold-off, so that the chord selects nothing there;
// the next one, past it, selects Rcs.
constexpr double kSessionFirstStep = 0.1;
constexpr double kSessionSelectingStep = 0.5;

char noText[] = "";
char rcsText[] = "Yawkeep: RCS";
char rudderOnlyText[] = "Yawkeep: rudder only";
char rudderAndRcsText[] = "Yawkeep: rudder and RCS";

void Step(double simt) { opcPreStep(simt, kStepLength, 0.0); }

// A steady session with the mode chord held down from its start.
void StartSession() {
  StartSteadySession();
  hostsim::SetKeyDown(VK_RCONTROL, true);
  hostsim::SetKeyDown(VK_F11, true);
}

// The host calls up to the actuators of a step in which the chord is taken.
const VESSEL* ReadPressStep() {
  const VESSEL* vessel = oapiGetVesselInterface(oapiGetFocusObject());
  vessel->GetSlipAngle();
  GetKeyState(VK_RCONTROL);
  GetKeyState(VK_F11);
  return vessel;
}

// ---- The step that changes the line ----

// The modes go round from Rcs, as the module's steps take them, one a floor step.
int floorMode = 0;

double PrepareLineChanges() {
  StartSession();
  floorMode = 0;
  // Steps until the line exists and the mode is about to go from Off to Rcs.
  double simt = kPressStep;
  for (int step = 0; step < 4; ++step, simt += kPressStep) {
    Step(simt);
  }
  return simt;
}

void StepLineChange(double& simt) {
  Step(simt);
  simt += kPressStep;
}

void FloorLineChange() {
  const VESSEL* vessel = ReadPressStep();
  Release(vessel);
  switch (floorMode) {
    case 0:
      DriveThrusters(vessel);
      oapiAnnotationSetText(modeLine.handle, rcsText);
      break;
    case 1:
      DriveRudder(vessel);
      oapiAnnotationSetText(modeLine.handle, rudderOnlyText);
      break;
    case 2:
      DriveThrusters(vessel);
      DriveRudder(vessel);
      oapiAnnotationSetText(modeLine.handle, rudderAndRcsText);
      break;
    default:
      oapiAnnotationSetText(modeLine.handle, noText);
      break;
  }
  floorMode = (floorMode + 1) % 4;
}

// ---- The first step of a session that has a text to show ----

// The host ends the session, deleting its annotations, and the module hears of it; the new
// session's first step selects nothing.
void StartLineSession(double& simt) {
  hostsim::EndAnnotationSession();
  opcCloseRenderViewport();
  Step(kSessionFirstStep);
  simt = kSessionSelectingStep;
}

double PrepareFirstLines() {
  StartSession();
  double simt = 0.0;
  StartLineSession(simt);
  return simt;
}

void StepFirstLine(double& simt) { Step(simt); }

// The name and the pointer type of each of the host's functions, looked up as the module does.
template <typename Function>
Function LookUp(HMODULE host, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(host, name)));
}

NOTEHANDLE floorNote = nullptr;

void FloorFirstLine() {
  const VESSEL* vessel = ReadPressStep();
  Release(vessel);
  DriveThrusters(vessel);
  HMODULE host = GetModuleHandleA(nullptr);
  const auto create = LookUp<CreateAnnotationFunction>(host, kCreateAnnotationName);
  const auto setText = LookUp<AnnotationSetTextFunction>(host, kAnnotationSetTextName);
  const auto setPos = LookUp<AnnotationSetPosFunction>(host, kAnnotationSetPosName);
  LookUp<AnnotationSetSizeFunction>(host, kAnnotationSetSizeName);
  LookUp<AnnotationSetColourFunction>(host, kAnnotationSetColourName);
  LookUp<DelAnnotationFunction>(host, kDelAnnotationName);
  floorNote = create(false, kModeLineSize, kModeLineColour);
  setPos(floorNote, kModeLineLeft, kModeLineTop, kModeLineRight, kModeLineBottom);
  setText(floorNote, rcsText);
}

// The module's annotation goes, as at a session's end, so that the floor meets the host as the
// module did.
void BeforeFloorFirstLine() { hostsim::EndAnnotationSession(); }

}  // namespace

std::vector<LineFlight> LineFlights() {
  return {
      LineFlight{"line changes", PrepareLineChanges, nullptr, StepLineChange, nullptr,
                 FloorLineChange},
      LineFlight{"session's first line", PrepareFirstLines, StartLineSession, StepFirstLine,
                 BeforeFloorFirstLine, FloorFirstLine},
  };
}

}  // namespace bench
