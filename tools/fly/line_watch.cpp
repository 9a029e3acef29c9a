/*
 * Tallies the steps after which the host's window shows the swinging words, fed one step at a time
 * by the flight loop, and turns the tally into table cells.
 */
#include "line_watch.h"

#include <fmt/format.h>

#include "flight.h"
#include "hostsim/annotations.h"
#include "tables.h"

namespace fly {

std::optional<double> LineFigures::SwingingShare() const {
  // A flight that diverges before the window opens counts no steps, and 0 / 0 would give NaN.
  if (windowSteps == 0) {
    return std::nullopt;
  }
  return static_cast<double>(windowSwinging) / static_cast<double>(windowSteps);
}

bool LineSaysSwinging() { return hostsim::ShownTextHas(kSwingingWords); }

// The window starts as the recordings' judgement's does, half a step early against rounding.
LineWatch::LineWatch(double flightTime, double stepLength)
    : windowStart_(flightTime - kSwingWindow - stepLength / 2) {}

void LineWatch::Take(double time, bool swinging) {
  if (swinging && !figures_.firstSwinging) {
    figures_.firstSwinging = time;
  }
  // A 16.6 s flight puts the start near -3.4 s, so every step from the kick counts.
  if (time >= windowStart_) {
    ++figures_.windowSteps;
    figures_.windowSwinging += swinging ? 1 : 0;
  }
}

std::string FirstSwingingCell(const LineFigures& line) {
  return line.firstSwinging ? Number(*line.firstSwinging) : "never";
}

std::string SwingingShareCell(const LineFigures& line) {
  const std::optional<double> share = line.SwingingShare();
  // Tests presence, not value: a share of 0 still prints as a percentage.
  return share ? Number(*share * 100.0) + " %" : "-";
}

}  // namespace fly
