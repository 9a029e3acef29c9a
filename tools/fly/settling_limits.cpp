/*
 * Reads off a sweep of step lengths how long a step each damper mode tolerates, and prints that as
 * a Markdown table. SettlingLimitsTable takes its modes from the first row and asks
 * LongestSettlingStep for each one's limit, which walks the rows through FlightIn and SettlesIn
 * until one fails. The rows must therefore run from the shortest step to the longest.
 */
#include "settling_limits.h"

#include <fmt/format.h>

#include <algorithm>

namespace fly {
namespace {

const FlightResult* FlightIn(const SweepRow& row, DamperMode mode) {
  const auto it = std::find_if(row.flights.begin(), row.flights.end(),
                               [mode](const FlightResult& flight) { return flight.mode == mode; });
  return it != row.flights.end() ? &*it : nullptr;
}

// The cells of a row after its step, left empty where no step is the mode's limit.
std::string Blanks() {
  std::string cells;
  // One more than the frame rates, for the 1× column: SettlingLimitCells gives 2 + 3 cells and the
  // caller's words fill the first, so four stay blank.
  for (std::size_t i = 0; i <= LimitFrameRates().size(); ++i) {
    cells += " - |";
  }
  return cells;
}

}  // namespace

const std::vector<double>& LimitFrameRates() {
  static const std::vector<double> rates = {20.0, 30.0, 60.0};
  return rates;
}

bool SettlesIn(const FlightResult& flight, bool recordedJudgement) {
  if (recordedJudgement) {
    return flight.recorded.Settles();
  }
  // A divergence overrules a settling time under the band as well.
  return flight.settleTime.has_value() && !flight.recorded.divergedAt;
}

std::optional<double> LongestSettlingStep(const std::vector<SweepRow>& rows, DamperMode mode,
                                          bool recordedJudgement) {
  std::optional<double> longest;
  for (const SweepRow& row : rows) {
    const FlightResult* flight = FlightIn(row, mode);
    if (!flight || !SettlesIn(*flight, recordedJudgement)) {
      // Settling again later does not count: if only 0.05 of 0.02, 0.05 and 0.1 s fails, the limit
      // is 0.02 s. A row without the mode ends the run too.
      break;
    }
    longest = row.stepLength;
  }
  return longest;
}

std::vector<std::string> SettlingLimitCells(double stepLength) {
  std::vector<std::string> cells = {fmt::format("{:.2g} s", stepLength),
                                    fmt::format("{:.3g} frames a second", 1.0 / stepLength)};
  for (double frameRate : LimitFrameRates()) {
    // A step of 1/15 s gives 1.33×, 2× and 4×.
    cells.push_back(fmt::format("{:.3g}×", stepLength * frameRate));
  }
  return cells;
}

std::string SettlingLimitsTable(const std::vector<SweepRow>& rows, bool recordedJudgement) {
  if (rows.empty()) {
    return "";
  }
  std::string table = "| mode | settles with steps up to | at 1×, from |";
  std::string rule = "|---|---:|---:|";
  for (double frameRate : LimitFrameRates()) {
    table += fmt::format(" {}at {:g} frames a second |",
                         frameRate == LimitFrameRates().front() ? "time acceleration up to, " : "",
                         frameRate);
    rule += "---:|";
  }
  table += "\n" + rule + "\n";
  for (const FlightResult& flight : rows.front().flights) {
    const std::optional<double> longest = LongestSettlingStep(rows, flight.mode, recordedJudgement);
    table += fmt::format("| {} |", ModeWords(flight.mode));
    // The rest of the row's cells are blank where no step is the limit.
    if (!longest) {
      table += " at no step of the sweep |" + Blanks() + "\n";
    } else if (*longest == rows.back().stepLength) {
      // The exact comparison works because longest is a copy of a row's stepLength, not a computed
      // value.
      table +=
          fmt::format(" at every step of the sweep, up to {:g} s |", *longest) + Blanks() + "\n";
    } else {
      for (const std::string& cell : SettlingLimitCells(*longest)) {
        table += " " + cell + " |";
      }
      table += "\n";
    }
  }
  return table;
}

}  // namespace fly
