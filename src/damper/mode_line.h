// The mode line: one line of text in the host's render window that names the driving mode
// while one is on, and stands empty in Unset and Off. While the swing watch finds the damper
// making the vessel swing, the line says so, in amber. It is drawn through the host's
// annotations, which the module looks up in the host's own module at the first step of a
// session that has a text to show; a host without them, or without a graphics client, shows
// no line, and the damper works as before.
#pragma once

#include "damper/damper_mode.h"
#include "plugin/seam.h"

// Where the line stands: a box in fractions of the window, (0, 0) top left, low in the middle,
// below the HUD and between the glass cockpit's two MFDs, clear of the information boxes in
// the top corners. The host sizes the text by the window's height (a glyph of height × size /
// 35) and breaks it at a space where it would leave the box, so the box is as wide as the
// narrowest window, 5:4, leaves between the MFDs, and the size small enough that the longest
// text, "Yawkeep: rudder and RCS, swinging" (about 0.51 of the height wide per unit of size),
// fills no more than five sixths of it there; wider windows leave more room.
constexpr double kModeLineLeft = 0.34;
constexpr double kModeLineTop = 0.91;
constexpr double kModeLineRight = 0.66;
constexpr double kModeLineBottom = 0.95;
// Smaller than the host's standard annotation (1), in an annunciator's green; amber while the
// vessel swings.
constexpr double kModeLineSize = 0.65;
constexpr VECTOR3 kModeLineColour = {{0.25, 0.9, 0.35}};
constexpr VECTOR3 kModeLineSwingColour = {{1.0, 0.7, 0.0}};

// The session's line: the host's functions that it calls, once found, the annotation, and the
// text it shows. Alive for as long as the module is loaded; the close of a session returns it to
// these values.
struct ModeLineState {
  CreateAnnotationFunction create = nullptr;
  AnnotationSetTextFunction setText = nullptr;
  AnnotationSetPosFunction setPos = nullptr;
  AnnotationSetColourFunction setColour = nullptr;
  DelAnnotationFunction del = nullptr;
  NOTEHANDLE handle = nullptr;
  // Set once the session's look-up or create failed: nothing more is asked of the host.
  bool unavailable = false;
  // What the line shows; null for nothing, before the session's first text.
  const char* shown = nullptr;
  // The colour the line has: amber once set so, green as created.
  bool amber = false;
};

extern ModeLineState modeLine;

// After the step's announcement: sets the line's text, and its colour first where that differs,
// when the mode or the swing has changed it.
void ShowModeLine(bool swinging);
// The text the line shows in a mode, swinging or not: empty in Unset and Off.
const char* ModeLineText(DamperMode mode, bool swinging);
// When the session closes: deletes the annotation, if there is one, and forgets it with the
// functions found and the text shown.
void CloseModeLine();
