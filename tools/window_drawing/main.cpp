// yawkeep-window: draws the simulator's render window with the places of the host's own
// displays and of the damper's mode line, as an SVG file for the pilot's guide. The mode line's
// box, size and colour are the module's own constants; the host's displays are drawn where they
// stand in a 16:9 window, roughly, to show what the line keeps clear of.
//
//   yawkeep-window OUTPUT.svg
//
// OUTPUT is opened before anything is drawn: a path that cannot be written, such as a folder or
// one in a missing folder, is refused. The drawing then goes to a temporary file beside OUTPUT,
// which takes OUTPUT's place only once it is whole: a failed write or an interrupt leaves OUTPUT
// as it was and the temporary file gone. A device or a FIFO is written in place, never replaced;
// "-" is the standard output.
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "damper/mode_line.h"
#include "output_file.h"

namespace {

constexpr const char* kUsage =
    "usage: yawkeep-window OUTPUT.svg\n"
    "  draws the render window with the place of Yawkeep's mode line into OUTPUT.svg\n";

// The window as drawn: 16:9, in the drawing's own units.
constexpr double kWidth = 640.0;
constexpr double kHeight = 360.0;
// The host's standard annotation text, as a share of the window's height.
constexpr double kStandardTextHeight = 0.028;

// A box in fractions of the window, (0, 0) top left.
struct Box {
  double x1, y1, x2, y2;
};

// The host's displays, roughly where a 16:9 window shows them: the information boxes in the
// top corners, the HUD in the middle, the glass cockpit's two MFDs, squares of 0.4 of the
// window's height, in the bottom corners.
constexpr double kMfdSide = 0.4 * kHeight / kWidth;
constexpr struct {
  const char* name;
  Box box;
} kHostDisplays[] = {
    {"information box", {0.005, 0.01, 0.3, 0.12}},
    {"information box", {0.7, 0.01, 0.995, 0.12}},
    {"HUD", {0.3, 0.16, 0.7, 0.82}},
    {"MFD", {0.005, 0.595, 0.005 + kMfdSide, 0.995}},
    {"MFD", {0.995 - kMfdSide, 0.595, 0.995, 0.995}},
};

std::string Rectangle(const Box& box, const char* style) {
  return fmt::format(R"(  <rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" {}/>)"
                     "\n",
                     box.x1 * kWidth, box.y1 * kHeight, (box.x2 - box.x1) * kWidth,
                     (box.y2 - box.y1) * kHeight, style);
}

std::string Label(double x, double y, double size, const char* fill, const std::string& text) {
  return fmt::format(
      R"(  <text x="{:.1f}" y="{:.1f}" font-size="{:.1f}" fill="{}" text-anchor="middle">{}</text>)"
      "\n",
      x, y, size, fill, text);
}

std::string ColourOf(const VECTOR3& colour) {
  const auto channel = [](double value) { return static_cast<int>(value * 255.0 + 0.5); };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(colour.data[0]), channel(colour.data[1]),
                     channel(colour.data[2]));
}

std::string Drawing() {
  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\" font-family=\"sans-serif\">\n"
      "  <title>The render window, with the place of Yawkeep's mode line</title>\n",
      kWidth, kHeight);
  svg += Rectangle({0.0, 0.0, 1.0, 1.0}, R"(fill="#1b2433")");
  for (const auto& display : kHostDisplays) {
    svg += Rectangle(display.box, R"(fill="#34415a" stroke="#8090a8" stroke-width="1")");
    svg +=
        Label((display.box.x1 + display.box.x2) / 2 * kWidth,
              (display.box.y1 + display.box.y2) / 2 * kHeight + 4.0, 11.0, "#c8d0dc", display.name);
  }
  const Box line{kModeLineLeft, kModeLineTop, kModeLineRight, kModeLineBottom};
  svg += Rectangle(line, R"(fill="none" stroke="#e8e8e8" stroke-width="1" stroke-dasharray="3 2")");
  const double textSize = kModeLineSize * kStandardTextHeight * kHeight;
  svg += Label((line.x1 + line.x2) / 2 * kWidth, line.y2 * kHeight - 0.25 * textSize, textSize,
               ColourOf(kModeLineColour).c_str(), "Yawkeep: rudder and RCS");
  svg += Label(0.5 * kWidth, line.y1 * kHeight - 6.0, 10.0, "#e8e8e8", "mode line");
  svg += "</svg>\n";
  return svg;
}

constexpr int kRefused = 2;
constexpr int kNotWritten = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] != '\0')) {
    const bool help =
        argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : kRefused;
  }
  fly::RemoveUnfinishedFilesOnSignal();
  fly::OutputFile output(argv[1]);
  if (!output.Problem().empty()) {
    std::fprintf(stderr, "yawkeep-window: %s\n", output.Problem().c_str());
    return kRefused;
  }
  output.Start();
  output.Write(Drawing());
  if (!output.Close()) {
    std::fprintf(stderr, "yawkeep-window: %s\n", output.Problem().c_str());
    return kNotWritten;
  }
  return 0;
}
