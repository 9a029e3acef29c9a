// What the mode line said in a flight, made up for the tests of the tables that print it.
#pragma once

#include <optional>

#include "line_watch.h"

namespace flytest {

// What the line said, as a flight whose window of the last 20 s held steps steps, swinging in
// swinging of them, from the given time on.
inline fly::LineFigures Line(std::optional<double> from, long steps, long swinging) {
  fly::LineFigures line;
  line.firstSwinging = from;
  line.windowSteps = steps;
  line.windowSwinging = swinging;
  return line;
}

}  // namespace flytest
