// yawkeep-window: draws the simulator's render window with the places of the host's own
// displays and of the damper's mode line, as an SVG file for the pilot's guide: a 4:3 and a
// 16:9 window, each with the line in green, naming the mode, and in amber, saying the vessel
// swings, in the longest text of each colour. The mode line's box, size, colours and texts are
// the module's own; the host's displays stand roughly where the host puts them, to show what
// the line keeps clear of, and each text is drawn as wide as the host is estimated to draw it
// (window_fit.h).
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
#include "window_fit.h"

namespace {

constexpr const char* kUsage =
    "usage: yawkeep-window OUTPUT.svg\n"
    "  draws the render window with the place of Yawkeep's mode line into OUTPUT.svg\n";

// Each window drawn this high, in the drawing's own units, in a grid of two shapes by two
// colours with this much between them and room for a caption above each. Below each window its
// line again, magnified, in a strip of the window's bottom around the box, so that its text can
// be read in the drawing too.
constexpr double kWindowHeight = 270.0;
constexpr double kGap = 16.0;
constexpr double kCaption = 20.0;
constexpr double kColumnWidth = 16.0 / 9.0 * kWindowHeight;
constexpr double kMagnified = 2.8;
constexpr double kStripTop = 0.89;
constexpr double kStripBottom = 0.97;
constexpr double kStripMargin = 0.03;
constexpr double kStripHeight = (kStripBottom - kStripTop) * kMagnified * kWindowHeight;
constexpr double kRowHeight = kCaption + kWindowHeight + kGap + kStripHeight + kGap;

// Where a part of the window, in window heights from (x0, y0), stands in the drawing.
struct View {
  double left, top, scale, x0, y0;
  double X(double x) const { return left + (x - x0) * scale; }
  double Y(double y) const { return top + (y - y0) * scale; }
};

std::string Rectangle(const View& view, const window::Box& box, const char* style) {
  return fmt::format(R"(  <rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" {}/>)"
                     "\n",
                     view.X(box.x1), view.Y(box.y1), (box.x2 - box.x1) * view.scale,
                     (box.y2 - box.y1) * view.scale, style);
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

// The line's box, and its text in it at the glyph height and the estimated width the host
// gives it.
std::string Line(const View& view, const window::Box& line, const VECTOR3& colour,
                 const char* text) {
  const double glyph = window::kGlyphHeightPerSize * kModeLineSize * view.scale;
  const double width = window::EstimatedTextWidth(text, kModeLineSize) * view.scale;
  std::string svg = Rectangle(
      view, line, R"(fill="none" stroke="#e8e8e8" stroke-width="0.75" stroke-dasharray="3 2")");
  svg +=
      fmt::format(R"(  <text x="{:.1f}" y="{:.1f}" font-size="{:.1f}" fill="{}" )"
                  R"(text-anchor="middle" textLength="{:.1f}" )"
                  R"(lengthAdjust="spacingAndGlyphs">{}</text>)"
                  "\n",
                  view.X((line.x1 + line.x2) / 2), view.Y((line.y1 + line.y2) / 2) + 0.35 * glyph,
                  glyph, ColourOf(colour), width, text);
  return svg;
}

// One window of a shape, its displays, and the line's box with a text in it; below it, the
// strip around the box, magnified.
std::string Window(double column, double top, double aspect, const char* shape, const char* caption,
                   const VECTOR3& colour, const char* text) {
  const View window{column + (kColumnWidth - aspect * kWindowHeight) / 2, top, kWindowHeight, 0.0,
                    0.0};
  std::string svg = Label(column + kColumnWidth / 2, top - 6.0, 11.0, "#1b2433",
                          fmt::format("{}: {}", shape, caption));
  svg += Rectangle(window, {0.0, 0.0, aspect, 1.0}, R"(fill="#1b2433")");
  for (const window::Display& display : window::HostDisplays(aspect)) {
    svg += Rectangle(window, display.box, R"(fill="#34415a" stroke="#8090a8" stroke-width="1")");
    svg +=
        Label(window.X((display.box.x1 + display.box.x2) / 2),
              window.Y((display.box.y1 + display.box.y2) / 2) + 4.0, 11.0, "#c8d0dc", display.name);
  }
  const window::Box line = window::ModeLineBox(aspect);
  svg += Line(window, line, colour, text);
  svg += Label(window.X(aspect / 2), window.Y(line.y1) - 5.0, 9.0, "#e8e8e8", "mode line");

  const window::Box strip{line.x1 - kStripMargin, kStripTop, line.x2 + kStripMargin, kStripBottom};
  const double stripScale = kMagnified * kWindowHeight;
  const View magnified{column + (kColumnWidth - (strip.x2 - strip.x1) * stripScale) / 2,
                       top + kWindowHeight + kGap, stripScale, strip.x1, strip.y1};
  svg += Rectangle(magnified, strip, R"(fill="#1b2433")");
  svg += Line(magnified, line, colour, text);
  svg += Label(column + kColumnWidth / 2, magnified.top - 4.0, 9.0, "#1b2433",
               fmt::format("the mode line, {} times as large", kMagnified));
  return svg;
}

std::string Drawing() {
  const double width = 2 * kColumnWidth + 3 * kGap;
  const double height = 2 * kRowHeight + kGap;
  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\" font-family=\"sans-serif\">\n"
      "  <title>The render window at 4:3 and 16:9, with Yawkeep's mode line in green and in "
      "amber</title>\n",
      width, height);
  const char* longestGreen = ModeLineText(RudderAndRcs, false);
  const char* longestAmber = window::LongestModeLineText();
  const struct {
    double aspect;
    const char* shape;
  } shapes[] = {{4.0 / 3.0, "4:3"}, {16.0 / 9.0, "16:9"}};
  double top = kGap + kCaption;
  for (const auto& shape : shapes) {
    svg += Window(kGap, top, shape.aspect, shape.shape, "a damping mode", kModeLineColour,
                  longestGreen);
    svg += Window(2 * kGap + kColumnWidth, top, shape.aspect, shape.shape,
                  "the damper makes the vessel swing", kModeLineSwingColour, longestAmber);
    top += kRowHeight;
  }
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
