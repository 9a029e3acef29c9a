// The render window as the mode line must fit in it: where the host's own displays stand at a
// given shape of window, and how wide the host draws a text of the line. Lengths are in window
// heights across and down, since the host sizes its text and its MFDs by the window's height;
// a box of the module's, given in fractions of the window's width, is turned into heights here.
#pragma once

#include <cstring>
#include <vector>

#include "damper/mode_line.h"

namespace window {

// A box in window heights, (0, 0) top left.
struct Box {
  double x1, y1, x2, y2;
};

struct Display {
  const char* name;
  Box box;
};

// The host's glyph height, in window heights, per unit of an annotation's size.
constexpr double kGlyphHeightPerSize = 1.0 / 35.0;

// Measured in the simulator's core at 1280x800, at the size 0.8: "Yawkeep: rudder and RCS,"
// took 237 px, "swinging" 77 px. The wider of the two per character stands for every
// character of a text.
constexpr double kMeasuredWindowHeight = 800.0;
constexpr double kMeasuredSize = 0.8;
constexpr double kMeasuredWidth = 237.0;
constexpr double kMeasuredCharacters = 24.0;

// What a text of the line must leave spare in its box, for the estimate's error and the
// host's own border: its estimated width times this at most.
constexpr double kFitMargin = 1.2;

// The shapes of window the line must fit, width over height, narrowest and widest.
constexpr double kNarrowest = 5.0 / 4.0;
constexpr double kWidest = 21.0 / 9.0;

// The estimated width of a text of the line, in window heights, at an annotation size.
inline double EstimatedTextWidth(const char* text, double size) {
  const double perCharacter =
      kMeasuredWidth / kMeasuredCharacters / (kMeasuredWindowHeight * kMeasuredSize);
  return static_cast<double>(std::strlen(text)) * perCharacter * size;
}

// The module's box for the line, in window heights, at a shape of window.
inline Box ModeLineBox(double aspect) {
  return {kModeLineLeft * aspect, kModeLineTop, kModeLineRight * aspect, kModeLineBottom};
}

// The host's displays, roughly where they stand: the information boxes in the top corners,
// the HUD in the middle, the glass cockpit's two MFDs, squares of 0.4 of the window's height,
// in the bottom corners. Each keeps its size in heights whatever the window's shape.
inline std::vector<Display> HostDisplays(double aspect) {
  constexpr double kEdge = 0.005;
  constexpr double kInformationWidth = 0.525;
  constexpr double kHudWidth = 0.71;
  constexpr double kMfdSide = 0.4;
  const double right = aspect - kEdge;
  return {
      {"information box", {kEdge, 0.01, kEdge + kInformationWidth, 0.12}},
      {"information box", {right - kInformationWidth, 0.01, right, 0.12}},
      {"HUD", {(aspect - kHudWidth) / 2, 0.16, (aspect + kHudWidth) / 2, 0.82}},
      {"MFD", {kEdge, 1.0 - kEdge - kMfdSide, kEdge + kMfdSide, 1.0 - kEdge}},
      {"MFD", {right - kMfdSide, 1.0 - kEdge - kMfdSide, right, 1.0 - kEdge}},
  };
}

// Every text the line can show, the empty one included.
inline std::vector<const char*> ModeLineTexts() {
  std::vector<const char*> texts;
  for (const DamperMode mode : {Unset, Rcs, RudderOnly, RudderAndRcs, Off}) {
    for (const bool swinging : {false, true}) {
      const char* text = ModeLineText(mode, swinging);
      bool known = false;
      for (const char* other : texts) {
        known = known || std::strcmp(other, text) == 0;
      }
      if (!known) {
        texts.push_back(text);
      }
    }
  }
  return texts;
}

// The longest of them.
inline const char* LongestModeLineText() {
  const char* longest = "";
  for (const char* text : ModeLineTexts()) {
    if (std::strlen(text) > std::strlen(longest)) {
      longest = text;
    }
  }
  return longest;
}

}  // namespace window
