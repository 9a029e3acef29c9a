// The host's functions, each passed on to the stand-in world in StandInWorld.dll.
#include "orbiter_api.h"

#include "../world/world_interface.h"

OBJHANDLE oapiGetFocusObject() { return StandInFocusObject(); }

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  return static_cast<VESSEL*>(StandInVesselInterface(hVessel));
}

double VESSEL::GetSlipAngle() const { return StandInSlipAngle(this); }

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
  StandInSetThrusterGroupLevel(this, thgt, level);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
  StandInSetControlSurfaceLevel(this, type, level);
}

#if !defined(STANDIN_WITHOUT_ANNOTATIONS)

// The world checks what the host relies on: the colour and the box within 0 to 1, the box with
// x1 < x2 and y1 < y2, and every handle one that it handed out and has not deleted.
NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col) {
  return StandInCreateAnnotation(exclusive ? 1 : 0, size, col.data);
}

void oapiAnnotationSetText(NOTEHANDLE hNote, char* note) { StandInAnnotationSetText(hNote, note); }

void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2) {
  StandInAnnotationSetPos(hNote, x1, y1, x2, y2);
}

void oapiAnnotationSetSize(NOTEHANDLE hNote, double size) { StandInAnnotationSetSize(hNote, size); }

void oapiAnnotationSetColour(NOTEHANDLE hNote, const VECTOR3& col) {
  StandInAnnotationSetColour(hNote, col.data);
}

// Code of Microsoft's compiler returns a bool in AL and may leave anything above it: the
// stand-in leaves a pattern there, so that a caller that reads more than AL sees it.
bool oapiDelAnnotation(NOTEHANDLE hNote) {
  const unsigned result = 0xA5A5A500u | (StandInDelAnnotation(hNote) != 0 ? 1u : 0u);
  bool answer;
  __asm__ volatile("" : "=a"(answer) : "0"(result));
  return answer;
}

#endif
