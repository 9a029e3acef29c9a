// The mode line fits: every text it can show stands on one line inside its box, with a margin,
// at every shape of window from 5:4 to 21:9, clear of the host's displays, from the facts the
// host's drawing of its text gives; and those facts reproduce what the simulator's core drew.
#include <gtest/gtest.h>

#include <string>

#include "damper/mode_line.h"
#include "window_fit.h"

namespace {

using window::Box;

bool Overlap(const Box& a, const Box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// The shapes of window, narrowest first; the line must fit the two ends and all between.
constexpr struct {
  const char* name;
  double aspect;
} kShapes[] = {{"5:4", window::kNarrowest},
               {"4:3", 4.0 / 3.0},
               {"16:10", 16.0 / 10.0},
               {"16:9", 16.0 / 9.0},
               {"21:9", window::kWidest}};

TEST(WindowFit, EveryTextStandsOnOneLineInsideItsBox) {
  ASSERT_EQ(window::ModeLineTexts().size(), 7u);
  const double glyph = window::kGlyphHeightPerSize * kModeLineSize;
  for (const auto& shape : kShapes) {
    const Box line = window::ModeLineBox(shape.aspect);
    EXPECT_LE(glyph * window::kFitMargin, line.y2 - line.y1) << shape.name;
    for (const char* text : window::ModeLineTexts()) {
      EXPECT_LE(window::EstimatedTextWidth(text, kModeLineSize) * window::kFitMargin,
                line.x2 - line.x1)
          << shape.name << ": \"" << text << "\"";
    }
  }
}

TEST(WindowFit, TheBoxStandsLowInTheMiddleClearOfTheHostsDisplays) {
  EXPECT_DOUBLE_EQ(kModeLineLeft + kModeLineRight, 1.0);
  EXPECT_GE(kModeLineTop, 0.85);
  EXPECT_LE(kModeLineBottom, 1.0);
  for (const auto& shape : kShapes) {
    const Box line = window::ModeLineBox(shape.aspect);
    for (const window::Display& display : window::HostDisplays(shape.aspect)) {
      EXPECT_FALSE(Overlap(line, display.box)) << shape.name << ": " << display.name;
    }
  }
}

// The estimate against what the core drew at 1280x800 and the size 0.8, and the wraps it
// showed with the box of 0.40 to 0.60: "Yawkeep: rudder and RCS" at 1024x768, the swinging
// text at 1280x800 and 1920x1080.
TEST(WindowFit, TheEstimateIsNoNarrowerThanTheCoresText) {
  const auto pixels = [](const char* text, double height) {
    return window::EstimatedTextWidth(text, 0.8) * height;
  };
  EXPECT_GE(pixels("Yawkeep: rudder and RCS,", 800), 237.0);
  EXPECT_GE(pixels("swinging", 800), 77.0);
  EXPECT_LE(pixels("swinging", 800), 77.0 * 1.1);
  const struct {
    const char* text;
    double width, height;
  } wrapped[] = {{"Yawkeep: rudder and RCS", 1024, 768},
                 {"Yawkeep: rudder and RCS, swinging", 1280, 800},
                 {"Yawkeep: rudder and RCS, swinging", 1920, 1080}};
  for (const auto& seen : wrapped) {
    EXPECT_GT(pixels(seen.text, seen.height), 0.20 * seen.width) << seen.text;
  }
}

TEST(WindowFit, TheLongestTextIsTheSwingingOneOfBothActuators) {
  EXPECT_EQ(std::string(window::LongestModeLineText()), "Yawkeep: rudder and RCS, swinging");
}

}  // namespace
