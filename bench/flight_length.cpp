/*
 * Times flights in every mode at one fixed step length and formats the results as a table. The
 * benchmark publishes length and cost as counters; the table recomputes the cost from the run
 * times it is handed.
 */
#include "flight_length.h"

#include <fmt/format.h>

#include <cmath>

#include "flight.h"

namespace bench {

void FlyEveryMode(benchmark::State& state) {
  fly::FlightSettings settings;
  settings.stepLength = kFlightStep;
  settings.flightTime = static_cast<double>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fly::FlyEveryMode(settings));
  }
  state.counters["flight_s"] = settings.flightTime;
  // The inverted rate is time over simulated seconds: 2 iterations of 150 s measured at 3 s give 3
  // / 300 = 0.01.
  state.counters["s_per_simulated_s"] =
      benchmark::Counter(settings.flightTime * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string FlightTable(const std::vector<FlightCost>& costs) {
  if (costs.empty()) {
    return "";
  }
  const auto perSimulatedSecond = [](const FlightCost& cost) {
    return cost.runTime / cost.flightTime;
  };
  std::string table = fmt::format(
      "\nThe rig's flights in every mode at steps of {} ms, run time against the flight's "
      "length:\n\n"
      "| flight (s) | steps a mode | run time (s) | per simulated second (ms) |\n"
      "|---:|---:|---:|---:|\n",
      kFlightStep * 1e3);
  for (const FlightCost& cost : costs) {
    // Rounded, not truncated, since 1e-4 has no exact binary form: 150 s must show 1500000 steps
    // even if the quotient falls just short.
    table += fmt::format("| {:.0f} | {} | {:.2f} | {:.2f} |\n", cost.flightTime,
                         std::lround(cost.flightTime / kFlightStep), cost.runTime,
                         perSimulatedSecond(cost) * 1e3);
  }
  // Compares the last row with the first, so costs must come shortest flight first.
  if (costs.size() > 1) {
    table += fmt::format(
        "\nA simulated second of the {:.0f} s flights costs {:.2f} times one of the {:.0f} s "
        "flights.\n",
        costs.back().flightTime,
        perSimulatedSecond(costs.back()) / perSimulatedSecond(costs.front()),
        costs.front().flightTime);
  }
  return table;
}

}  // namespace bench
