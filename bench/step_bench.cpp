// yawkeep-bench: the cost of one opcPreStep in each mode on the stand-in host with its trace
// off, against the floor of the same host calls made without the module, and their ratio.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flight.h"
#include "plugin/callbacks.h"
#include "steady_step.h"

namespace {

// The module's own work should add at most half the floor.
constexpr double kTargetRatio = 1.5;

const std::vector<DamperMode>& BenchedModes() {
  static const std::vector<DamperMode> modes = {Unset, Rcs, RudderOnly, RudderAndRcs, Off};
  return modes;
}

void ModuleStep(benchmark::State& state, DamperMode mode) {
  double simt = bench::PrepareSteadySession(mode);
  for (auto _ : state) {
    opcPreStep(simt, bench::kStepLength, 0.0);
    simt += bench::kStepLength;
  }
}

void FloorStep(benchmark::State& state, DamperMode mode) {
  bench::PrepareSteadySession(mode);
  const bench::Floor floor = bench::FloorFor(mode);
  for (auto _ : state) {
    floor();
  }
}

// The fastest of the repetitions: the step is the same work every time, so anything slower
// is the machine's noise.
double Fastest(const std::vector<double>& times) {
  return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// Keeps the CPU time per step of every run, by name, and reports as the console does. With
// repetitions, their minimum stands for the name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      const std::string& name = run.run_name.function_name;
      if (fastest || (run.run_type == Run::RT_Iteration && fastest_.count(name) == 0)) {
        nanoseconds_[name] = run.GetAdjustedCPUTime();
        if (fastest) {
          fastest_.insert(name);
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // None when the run of that name did not take place (a --benchmark_filter left it out).
  const double* Nanoseconds(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it != nanoseconds_.end() ? &it->second : nullptr;
  }

 private:
  std::map<std::string, double> nanoseconds_;
  std::set<std::string> fastest_;
};

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      return line.substr(line.find(':') + 2);
    }
  }
  return "unknown";
}

std::string RatioTable(const RatioReporter& reporter) {
  std::string table = fmt::format(
      "\nOne opcPreStep against its floor, CPU time per step (the fastest repetition), on {}:\n\n"
      "| mode | module (ns) | floor (ns) | ratio | at most {} |\n|---|---:|---:|---:|---|\n",
      CpuModel(), kTargetRatio);
  for (DamperMode mode : BenchedModes()) {
    const double* module = reporter.Nanoseconds(std::string("module/") + fly::ModeName(mode));
    const double* floor = reporter.Nanoseconds(std::string("floor/") + fly::ModeName(mode));
    if (!module || !floor) {
      continue;
    }
    const double ratio = *module / *floor;
    table += fmt::format("| {} | {:.1f} | {:.1f} | {:.2f} | {} |\n", fly::ModeName(mode), *module,
                         *floor, ratio, ratio <= kTargetRatio ? "yes" : "no");
  }
  return table;
}

}  // namespace

// Repetitions in random order, so that a slow spell of the machine does not fall on one
// benchmark alone. Options on the command line come later and win.
std::vector<char*> WithDefaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=9";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments = {argv[0], repetitions, interleaving};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  arguments.push_back(nullptr);
  return arguments;
}

int main(int argc, char** argv) {
  for (DamperMode mode : BenchedModes()) {
    const std::string name = fly::ModeName(mode);
    benchmark::RegisterBenchmark(("module/" + name).c_str(), ModuleStep, mode)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark(("floor/" + name).c_str(), FloorStep, mode)
        ->ComputeStatistics("min", Fastest);
  }
  std::vector<char*> arguments = WithDefaults(argc, argv);
  int count = static_cast<int>(arguments.size()) - 1;
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fputs(RatioTable(reporter).c_str(), stdout);
  return 0;
}
