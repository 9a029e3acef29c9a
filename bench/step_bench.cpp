// yawkeep-bench: the cost of one opcPreStep in each mode on the stand-in host with its trace
// off, and of one in Rcs that plays the mode's voice through XRSound, each against the floor of
// the same host and engine calls made without the module, and their ratio; and the run time of
// the flight rig's flights against their length.
//
// The module and its floor are timed in alternating batches of steps inside one benchmark, so
// that both meet the same state of the machine, and the fastest batch of each stands for it:
// every step is the same work, so anything slower is the machine's noise.
//
// Google Benchmark's options are its own, but an unknown argument, an option given twice or a
// filter that matches no benchmark is refused with the status 2, and the --benchmark_out= file is
// written by the benchmark (results_file.h). A failed write, to standard output or to that file, is
// the status 1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "flight.h"
#include "flight_length.h"
#include "hostsim/scratch_directory.h"
#include "mode_line_steps.h"
#include "output_file.h"
#include "plugin/callbacks.h"
#include "results_file.h"
#include "sound/sound_log.h"
#include "steady_step.h"

namespace {

// The module's own work should add at most half the floor.
constexpr double kTargetRatio = 1.5;
// Steps per timed batch: long against the clock's resolution, short against the machine's
// slow spells.
constexpr int kBatch = 200;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The benchmark's own time is that of a batch of module steps; the counters give the fastest
// batch of module steps and of floor steps, per step, and their ratio.
void StepAgainstFloor(benchmark::State& state, const bench::SteadyFlight& flight) {
  double simt = flight.prepare();
  const bench::Floor floor = flight.floor;
  double fastestModule = std::numeric_limits<double>::infinity();
  double fastestFloor = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      opcPreStep(simt, bench::kStepLength, 0.0);
      simt += bench::kStepLength;
    }
    const Clock::time_point moduleDone = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      floor();
    }
    const Clock::time_point floorDone = Clock::now();
    const double module = Seconds(moduleDone - start);
    fastestModule = std::min(fastestModule, module / kBatch);
    fastestFloor = std::min(fastestFloor, Seconds(floorDone - moduleDone) / kBatch);
    state.SetIterationTime(module);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["module_ns"] = fastestModule * 1e9;
  state.counters["floor_ns"] = fastestFloor * 1e9;
  state.counters["ratio"] = fastestModule / fastestFloor;
}

// The same for the steps that set the mode line. Where every step is alike the steps are timed
// in batches; where each needs its untimed set-up, each is timed alone, the module's and the
// floor's alike, so that the clock's own cost is in both.
void LineStepAgainstFloor(benchmark::State& state, const bench::LineFlight& flight) {
  double simt = flight.prepare();
  double fastestModule = std::numeric_limits<double>::infinity();
  double fastestFloor = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    Clock::duration module{};
    Clock::duration floor{};
    if (!flight.setUp) {
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < kBatch; ++i) {
        flight.step(simt);
      }
      const Clock::time_point moduleDone = Clock::now();
      for (int i = 0; i < kBatch; ++i) {
        flight.floor();
      }
      module = moduleDone - start;
      floor = Clock::now() - moduleDone;
    }
    for (int i = 0; flight.setUp && i < kBatch; ++i) {
      flight.setUp(simt);
      const Clock::time_point start = Clock::now();
      flight.step(simt);
      module += Clock::now() - start;
      flight.beforeFloor();
      const Clock::time_point floorStart = Clock::now();
      flight.floor();
      floor += Clock::now() - floorStart;
    }
    fastestModule = std::min(fastestModule, Seconds(module) / kBatch);
    fastestFloor = std::min(fastestFloor, Seconds(floor) / kBatch);
    state.SetIterationTime(Seconds(module));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["module_ns"] = fastestModule * 1e9;
  state.counters["floor_ns"] = fastestFloor * 1e9;
  state.counters["ratio"] = fastestModule / fastestFloor;
}

struct Measured {
  std::string mode;
  double moduleNs;
  double floorNs;
  double ratio;
};

// Prints the machine as the console reporter does, then only the tables: the library's own
// lines would give the time and CPU time of a whole batch of module and floor steps, which
// reads like the cost of one step. Nothing it prints is coloured, whatever it is written to.
// Every report also goes to the reporter of the --benchmark_out= file, when there is one.
class TablesReporter : public benchmark::ConsoleReporter {
 public:
  explicit TablesReporter(benchmark::BenchmarkReporter* file)
      : ConsoleReporter(OO_None), file_(file) {}

  bool ReportContext(const Context& context) override {
    return (!file_ || file_->ReportContext(context)) && ConsoleReporter::ReportContext(context);
  }

  void Finalize() override {
    if (file_) {
      file_->Finalize();
    }
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    if (file_) {
      file_->ReportRuns(runs);
    }
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) {
        continue;
      }
      if (run.counters.count("ratio")) {
        const std::string& name = run.run_name.function_name;
        measured_.push_back(Measured{name.substr(name.find('/') + 1), run.counters.at("module_ns"),
                                     run.counters.at("floor_ns"), run.counters.at("ratio")});
      } else if (run.counters.count("flight_s")) {
        flights_.push_back(
            bench::FlightCost{run.counters.at("flight_s"),
                              run.real_accumulated_time / static_cast<double>(run.iterations)});
      }
    }
  }
  const std::vector<Measured>& MeasuredRuns() const { return measured_; }
  const std::vector<bench::FlightCost>& FlightRuns() const { return flights_; }

 private:
  benchmark::BenchmarkReporter* file_;
  std::vector<Measured> measured_;
  std::vector<bench::FlightCost> flights_;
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

std::string RatioTable(const std::vector<Measured>& runs) {
  if (runs.empty()) {
    return "";
  }
  std::string table = fmt::format(
      "\nOne opcPreStep against its floor, per step: the fastest batch of {} steps of each, on "
      "{}:\n\n"
      "| mode | module (ns) | floor (ns) | ratio | at most {} |\n|---|---:|---:|---:|---|\n",
      kBatch, CpuModel(), kTargetRatio);
  for (const Measured& run : runs) {
    table += fmt::format("| {} | {:.1f} | {:.1f} | {:.2f} | {} |\n", run.mode, run.moduleNs,
                         run.floorNs, run.ratio, run.ratio <= kTargetRatio ? "yes" : "no");
  }
  return table;
}

constexpr int kRefused = 2;
constexpr int kNotWritten = 1;

// Refuses the run before any benchmark has run: the file is left as it was.
int Refuse(const std::string& problem, bench::ResultsFile& file) {
  std::fprintf(stderr, "yawkeep-bench: %s\n", problem.c_str());
  file.Discard();
  return kRefused;
}

// The first option given more than once, by its name; empty when none is. The library would
// keep the last of them silently.
std::string RepeatedOption(int argc, char** argv) {
  std::set<std::string_view> seen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, 2) == "--" &&
        !seen.insert(argument.substr(0, argument.find('='))).second) {
      return std::string(argument.substr(0, argument.find('=')));
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string repeated = RepeatedOption(argc, argv); !repeated.empty()) {
    std::fprintf(stderr, "yawkeep-bench: %s given twice: give each option once\n",
                 repeated.c_str());
    return kRefused;
  }
  for (const bench::SteadyFlight& flight : bench::SteadyFlights()) {
    benchmark::RegisterBenchmark(("step/" + flight.name).c_str(), StepAgainstFloor, flight)
        ->UseManualTime();
  }
  for (const bench::LineFlight& flight : bench::LineFlights()) {
    benchmark::RegisterBenchmark(("step/" + flight.name).c_str(), LineStepAgainstFloor, flight)
        ->UseManualTime();
  }
  benchmark::internal::Benchmark* flights =
      benchmark::RegisterBenchmark("flight", bench::FlyEveryMode)->Unit(benchmark::kSecond);
  for (double length : bench::kFlightLengths) {
    flights->Arg(static_cast<int64_t>(length));
  }
  // The file is the benchmark's own to write; the library gets every other argument.
  const bench::ResultsFileOptions fileOptions = bench::TakeResultsFileOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return kRefused;
  }
  fly::RemoveUnfinishedFilesOnSignal();
  bench::ResultsFile file(fileOptions);
  if (!file.Problem().empty()) {
    return Refuse(file.Problem(), file);
  }
  TablesReporter reporter(file.Reporter());
  std::size_t ran = 0;
  {
    // Each benchmark starts a simulation session, and the sound client logs its connection
    // attempt in the working directory; an interrupt takes the directory away too.
    const hostsim::ScratchDirectory scratch;
    fly::RemoveScratchDirectoryOnSignal(scratch.path().string(), kSoundLogFile);
    ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    fly::ForgetScratchDirectory();
  }
  benchmark::Shutdown();
  if (ran == 0) {
    return Refuse("no benchmark matches --benchmark_filter=" + benchmark::GetBenchmarkFilter(),
                  file);
  }
  bool written = true;
  if (!file.Write()) {
    std::fprintf(stderr, "yawkeep-bench: %s\n", file.Problem().c_str());
    written = false;
  }
  std::fputs(RatioTable(reporter.MeasuredRuns()).c_str(), stdout);
  std::fputs(bench::FlightTable(reporter.FlightRuns()).c_str(), stdout);
  // The library's lines and the tables are the run's result: losing them is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "yawkeep-bench: cannot write standard output: %s\n", std::strerror(errno));
    written = false;
  }
  return written ? 0 : kNotWritten;
}
