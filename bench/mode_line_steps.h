// The steps that set the mode line, and their floors: the same host calls with the same
// arguments, made straight. One is a step that changes the line's text, the other the first step
// of a session that has a text to show, which looks the host's functions up and creates the line.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// A flight whose timed steps set the line: its name; its preparation, which returns the time of
// the first timed step; what comes before each timed step untimed, empty when every step is
// alike; the timed step, which moves the simulation time on; what comes untimed before the
// floor, empty when nothing needs to, and the floor.
struct LineFlight {
  std::string name;
  std::function<double()> prepare;
  std::function<void(double& simt)> setUp;
  std::function<void(double& simt)> step;
  void (*beforeFloor)();
  void (*floor)();
};

// Right Ctrl + F11 held and the steps 0.31 s apart, past the chord's hold-off: every step
// cycles the mode and sets the new text. Then one session after another, each with its first
// step in Unset, and the timed step the one in which the chord selects Rcs.
std::vector<LineFlight> LineFlights();

}  // namespace bench
