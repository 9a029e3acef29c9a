// The mode line as a flight of the rig shows it: after every step, whether the stand-in host's
// window shows the module's line saying that the vessel swings; when it first did after the kick
// (or the model vessel's initial slip), and for what share of the steps of the last 20 s, the
// window in which the recordings judge a flight.
#pragma once

#include <optional>
#include <string>

namespace fly {

// The words with which the line says that the damper makes the vessel swing.
constexpr const char* kSwingingWords = "swinging";

// What the line said over a flight.
struct LineFigures {
  // s from the kick or the initial slip to the first step after which the line said swinging;
  // none when it never did.
  std::optional<double> firstSwinging;
  // The steps of the last 20 s, and of those the steps after which it said swinging; for a
  // flight shorter than that, every step from the kick on.
  long windowSteps = 0;
  long windowSwinging = 0;
  // The share of the window's steps after which the line said swinging, 0 to 1; none when no
  // step of the window was flown.
  std::optional<double> SwingingShare() const;
};

// Whether the host's window shows the line saying that the vessel swings, now.
bool LineSaysSwinging();

// Follows what the line says, step after step, from the kick on.
class LineWatch {
 public:
  // For a flight of this length from the kick, in steps of this length.
  LineWatch(double flightTime, double stepLength);
  // What the line said after the step at this time since the kick.
  void Take(double time, bool swinging);
  const LineFigures& Figures() const { return figures_; }

 private:
  double windowStart_;
  LineFigures figures_;
};

// The table's cells: "4.20" (s) or "never"; "35.0 %", or "-" for a window not flown.
std::string FirstSwingingCell(const LineFigures& line);
std::string SwingingShareCell(const LineFigures& line);

}  // namespace fly
