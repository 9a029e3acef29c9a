// The rig's flights timed against their length: a simulated second should cost the same in a
// long flight as in a short one, as it did not while the model's dying slip sank through the
// subnormal numbers.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// s of simulation time per host step: the rig's shortest, whose flights are the longest to fly.
constexpr double kFlightStep = 1e-4;
// s of simulation time flown: the flight that showed the fault's cost first, and the longest.
constexpr double kFlightLengths[] = {150.0, 3600.0};

// The rig's flights in every mode, kFlightStep long steps for state.range(0) s each, as
// `yawkeep-fly --step 0.0001 --time N` flies them. Its counters: "flight_s", the length, and
// "s_per_simulated_s", the run time of a simulated second.
void FlyEveryMode(benchmark::State& state);

struct FlightCost {
  double flightTime;  // s of simulation time in each mode
  double runTime;     // s of run time for all the modes, the mean of the benchmark's runs
};

// A table of the run time per simulated second for each length, and how that of the longest
// flight compares with that of the shortest.
std::string FlightTable(const std::vector<FlightCost>& costs);

}  // namespace bench
