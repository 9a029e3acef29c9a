// yawkeep-window: draws the simulator's render window with the places of the host's own
// displays and of the damper's mode line, as an SVG file for the pilot's guide. The mode line's
// box, size and colour are the module's own constants; the host's displays are drawn where they
// stand in a 16:9 window, roughly, to show what the line keeps clear of.
//
//   yawkeep-window OUTPUT.svg
//
// The drawing goes to a temporary file beside OUTPUT, which takes OUTPUT's place only once it is
// whole: a refused run, a failed write or an interrupt leaves OUTPUT as it was and the
// temporary file gone.
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "damper/mode_line.h"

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

// The temporary file while it is being written; removed by an interrupt.
char temporaryPath[4096];

extern "C" void RemoveAndExit(int signal) {
  if (temporaryPath[0] != '\0') {
    unlink(temporaryPath);
  }
  _exit(128 + signal);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "yawkeep-window: %s\n", what.c_str());
  if (temporaryPath[0] != '\0') {
    unlink(temporaryPath);
  }
  return 1;
}

int Write(const std::string& output, const std::string& text) {
  const std::string pattern = output + ".XXXXXX";
  if (pattern.size() >= sizeof temporaryPath) {
    return Fail("the path is too long: " + output);
  }
  std::signal(SIGINT, RemoveAndExit);
  std::signal(SIGTERM, RemoveAndExit);
  std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
  const int descriptor = mkstemp(temporaryPath);
  if (descriptor < 0) {
    temporaryPath[0] = '\0';
    return Fail("cannot write " + output + ": " + std::strerror(errno));
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (!file) {
    close(descriptor);
    return Fail("cannot write " + output + ": " + std::strerror(errno));
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    return Fail("cannot write " + output + ": " + std::strerror(written ? errno : writeError));
  }
  // mkstemp made it readable by its owner alone; the drawing is a document like any other.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temporaryPath, 0666 & ~mask);
  if (std::rename(temporaryPath, output.c_str()) != 0) {
    return Fail("cannot write " + output + ": " + std::strerror(errno));
  }
  temporaryPath[0] = '\0';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] != '\0')) {
    const bool help =
        argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  if (std::strcmp(argv[1], "-") == 0) {
    const std::string text = Drawing();
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? 0 : Fail("cannot write the standard output");
  }
  return Write(argv[1], Drawing());
}
