#include "tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace fly {
namespace {

const FlightResult* FlightIn(const std::vector<FlightResult>& flights, DamperMode mode) {
  const auto it = std::find_if(flights.begin(), flights.end(),
                               [mode](const FlightResult& flight) { return flight.mode == mode; });
  return it != flights.end() ? &*it : nullptr;
}

std::string SettleCell(const FlightResult& flight) {
  return flight.settleTime ? Number(*flight.settleTime) : "does not settle";
}

// How many times faster than the undamped reference; blank without a reference to compare to.
std::string SpeedUpCell(const FlightResult& flight, const FlightResult* reference) {
  if (!reference || !reference->settleTime || !flight.settleTime || *flight.settleTime <= 0.0) {
    return "-";
  }
  return Number(*reference->settleTime / *flight.settleTime) + "×";
}

// Settling time, or how large the slip still swings at the end of a flight that does not settle.
std::string SweepCell(const FlightResult& flight) {
  if (flight.settleTime) {
    return Number(*flight.settleTime) + " s";
  }
  return "does not settle, ±" + Number(flight.residualSwing) + " rad";
}

}  // namespace

std::string Number(double value) {
  if (value == 0.0 || !std::isfinite(value)) {
    return fmt::format("{}", value);
  }
  // Rounded to three digits first, so that the exponent is that of the figure as printed:
  // 9.996 is 10.0.
  const std::string scientific = fmt::format("{:.2e}", value);
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (exponent < -4 || exponent > 4) {
    return scientific;
  }
  return fmt::format("{:.{}f}", std::stod(scientific), std::max(0, 2 - exponent));
}

std::string ResultsTable(const std::vector<FlightResult>& flights) {
  const FlightResult* reference = FlightIn(flights, Off);
  std::string table =
      "| mode | settles in (s) | faster than Off | largest slip after the first swing (rad) | "
      "thruster use (level·s) | rudder use (level·s) |\n"
      "|---|---:|---:|---:|---:|---:|\n";
  for (const FlightResult& flight : flights) {
    table +=
        fmt::format("| {} | {} | {} | {} | {} | {} |\n", ModeName(flight.mode), SettleCell(flight),
                    SpeedUpCell(flight, reference), Number(flight.largestSlipAfterFirstSwing),
                    Number(flight.thrusterUse), Number(flight.rudderUse));
  }
  return table;
}

std::string SweepTable(const std::vector<SweepRow>& rows) {
  if (rows.empty()) {
    return "";
  }
  std::string header = "| step (s) | steps per second |";
  std::string rule = "|---:|---:|";
  for (const FlightResult& flight : rows.front().flights) {
    header += fmt::format(" {} |", ModeName(flight.mode));
    rule += "---|";
  }
  std::string table = header + "\n" + rule + "\n";
  for (const SweepRow& row : rows) {
    table += fmt::format("| {} | {} |", Number(row.stepLength), Number(1.0 / row.stepLength));
    for (const FlightResult& flight : row.flights) {
      table += " " + SweepCell(flight) + " |";
    }
    table += "\n";
  }
  return table;
}

}  // namespace fly
