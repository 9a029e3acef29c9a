// yawkeep-fly: flies a model vessel, or the DeltaGlider or Atlantis fitted to flights in the
// simulator's own core, with the real module on the stand-in host, once in every mode, and
// prints how well and how fast the damper settles the slip; or flies one of those recorded
// flights and compares.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fitted_flights.h"
#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "numbers.h"
#include "output_file.h"
#include "recorded_line.h"
#include "recording.h"
#include "samples_csv.h"
#include "settling_limits.h"
#include "slip_plot.h"
#include "tables.h"

namespace {

// The status of every run refused before anything is flown, whichever check refused it.
constexpr int kRefused = 2;
// The status of a run whose outputs could not be written in full.
constexpr int kNotWritten = 1;
// The status of a comparison whose verdict differs from the recording's.
constexpr int kVerdictDiffers = 3;

struct Outputs {
  std::string svg;
  std::string csv;
  bool sweep = false;
  std::string compare;
};

// The vessel flown, and what of the flight the options chose.
struct VesselChoice {
  std::string vessel = "model";
  // A recorded flight that a real vessel is fitted to, flown through its condition; or none.
  std::string flight;
  // The defaults are the DeltaGlider's; a vessel flown without them flies its own.
  fly::Condition condition = fly::DeltaGlider().condition;
};

// The real vessels, by the names that --vessel takes.
const fly::Airframe* AirframeNamed(const std::string& vessel) {
  if (vessel == "deltaglider") {
    return &fly::DeltaGlider();
  }
  return vessel == "atlantis" ? &fly::Atlantis() : nullptr;
}

// The model vessel's own options, which the real vessels refuse.
constexpr const char* kModelOptions[] = {"--frequency", "--damping", "--thruster-gain",
                                         "--rudder-gain", "--slip"};

// The ranges keep every flight finite and its integration stable: the substep shrinks with the
// natural frequency, and damping ratios up to 10 stay far inside what it can follow.
CLI::Option* AddNumber(CLI::App& app, const std::string& name, double& value, fly::Bounds bounds,
                       const std::string& description) {
  const CLI::Validator inBounds(
      [bounds](std::string& text) { return fly::NumberProblem(text, bounds); },
      fmt::format("from {} to {}", fly::Plain(bounds.lowest), fly::Plain(bounds.highest)));
  return app
      .add_option_function<std::string>(
          name, [&value](const std::string& text) { value = *fly::ReadNumber(text); }, description)
      ->check(inBounds)
      ->type_name("NUMBER")
      ->default_str(fly::Plain(value));
}

void AddPath(CLI::App& app, const std::string& name, std::string& path,
             const std::string& description) {
  const CLI::Validator named(
      [](std::string& text) {
        return text.empty() ? std::string("give a file name, or - for standard output") : "";
      },
      "");
  app.add_option(name, path, description)->check(named)->type_name("FILE");
}

// Every option takes whatever number of times it is given, so that a repeat is found once the
// line is read and refused in the same words for all: CLI11 itself refuses an option with a
// value given twice, in words of its own, and lets a flag repeat.
void CountRepeatedOptions(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
}

// An option given twice is refused, a flag as any other: the second would silently override the
// first. Help is help however often asked.
void RefuseRepeatedOptions(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option != app.get_help_ptr() && option->count() > 1) {
      throw CLI::ValidationError(option->get_name(), "given twice: give each option once");
    }
  }
}

// Whether the command line gave the flight's condition, which then holds through a comparison.
bool ConditionGiven(const CLI::App& app) {
  return app.count("--dynamic-pressure") > 0 || app.count("--airspeed") > 0;
}

// The condition the command line gave, and for what it did not give the vessel's own.
fly::Condition ConditionFor(const CLI::App& app, const VesselChoice& choice,
                            const fly::Airframe& airframe) {
  fly::Condition condition = airframe.condition;
  if (app.count("--dynamic-pressure") > 0) {
    condition.dynamicPressure = choice.condition.dynamicPressure;
  }
  if (app.count("--airspeed") > 0) {
    condition.airspeed = choice.condition.airspeed;
  }
  return condition;
}

// Settles the flight once the options are read: a real vessel's, with the steps, the time, the
// condition and the rudder's delay as given; or the model vessel's, which has no air.
void ChooseVessel(const CLI::App& app, VesselChoice& choice, fly::FlightSettings& settings,
                  const Outputs& outputs) {
  if (!outputs.compare.empty() && choice.vessel == "model" && app.count("--vessel") > 0) {
    throw CLI::ValidationError("--vessel", "--compare flies the DeltaGlider or Atlantis");
  }
  std::optional<fly::FlightSettings> fitted;
  if (!choice.flight.empty()) {
    for (const char* option : {"--vessel", "--dynamic-pressure", "--airspeed", "--compare"}) {
      if (app.count(option) > 0) {
        throw CLI::ValidationError(
            option, "--flight gives the vessel and the condition of its recorded flight");
      }
    }
    fitted = fly::FittedFlight(choice.flight);
  }
  const fly::Airframe* airframe = fitted ? fitted->airframe : AirframeNamed(choice.vessel);
  if (!airframe && !outputs.compare.empty()) {
    airframe = &fly::DeltaGlider();  // until the recording's folder names its vessel
  }
  if (!airframe) {
    for (const char* option : {"--dynamic-pressure", "--airspeed"}) {
      if (app.count(option) > 0) {
        throw CLI::ValidationError(option,
                                   "only the real vessels fly through air: add --vessel "
                                   "deltaglider or --vessel atlantis");
      }
    }
    return;
  }
  for (const char* option : kModelOptions) {
    if (app.count(option) > 0) {
      throw CLI::ValidationError(
          option, fmt::format("the model vessel's, not {}", fly::Possessive(*airframe)));
    }
  }
  if (!outputs.compare.empty()) {
    for (const char* option : {"--step", "--time", "--sweep", "--svg", "--csv"}) {
      if (app.count(option) > 0) {
        throw CLI::ValidationError(option,
                                   "--compare flies the recording's steps and prints "
                                   "the figures only");
      }
    }
  }
  choice.condition = ConditionFor(app, choice, *airframe);
  fly::FlightSettings flight = fitted ? *fitted : fly::AirframeFlight(*airframe, choice.condition);
  flight.rudderDelay = settings.rudderDelay;
  if (app.count("--step") > 0) {
    flight.stepLength = settings.stepLength;
  }
  if (app.count("--time") > 0) {
    flight.flightTime = settings.flightTime;
  }
  settings = flight;
}

void AddOptions(CLI::App& app, fly::FlightSettings& settings, Outputs& outputs,
                VesselChoice& choice) {
  fly::YawModel& model = settings.model;
  app.add_option("--vessel", choice.vessel,
                 "model: the rig's own model vessel, given an initial slip; deltaglider: the "
                 "DeltaGlider, atlantis: Space Shuttle Atlantis in its glide, its RCS off; each "
                 "fitted to flights in the simulator's core, flown on their schedule (the mode "
                 "chord at 0.5, 1.0, 1.5 and 2.0 s, a yaw-rate kick of 3 deg/s at 4 s) and judged "
                 "as they are. A real vessel's model holds while its slip stays within 20 deg: a "
                 "flight whose slip leaves that range ends as \"diverges\"; the model "
                 "vessel's holds within 90 deg. With --compare, the vessel instead of the one "
                 "the recording names")
      ->check(CLI::IsMember({"model", "deltaglider", "atlantis"}))
      ->default_str("model");
  app.add_option("--flight", choice.flight,
                 "fly a real vessel through the condition of the recorded flight it is fitted "
                 "to, step by step, in place of --vessel and one constant condition: "
                 "deltaglider-cruise (570 m/s at 14.7 km, 34.6 kPa at the kick), "
                 "deltaglider-slow (130 m/s at 1.5 km, gear down, 9.0 kPa at the kick, to where "
                 "it reached the ground 16.6 s after it) or atlantis-glide (from 6.5 km, 23.6 "
                 "kPa at the kick), the flights of the pilot's guide's table and plots")
      ->check(CLI::IsMember(fly::FittedFlightNames()))
      ->type_name("FLIGHT");
  AddNumber(app, "--dynamic-pressure", choice.condition.dynamicPressure, {0.0, 1e6},
            "a real vessel's dynamic pressure, Pa: by default the average of the flight it is "
            "fitted to, 37800 for the DeltaGlider's cruise at 570 m/s and 14.7 km, 30700 for "
            "Atlantis's glide; at 0, in space, only the thrusters and the vessel's inertia act. "
            "With --compare, flown in place of the recording's")
      ->default_str("");  // each vessel's, as told
  AddNumber(app, "--airspeed", choice.condition.airspeed, {1.0, 10000.0},
            "a real vessel's speed through the air, m/s, which makes the damping of its "
            "rotation stronger at low speed than the dynamic pressure alone: by default 570 for "
            "the DeltaGlider, 262 for Atlantis. With --compare, flown in place of the "
            "recording's")
      ->default_str("");
  AddNumber(app, "--rudder-delay", settings.rudderDelay, {0.0, 10.0},
            "the rudder's delay, s: it moves toward the level set on it by at most the step's "
            "length over this each step, as the host moves it; 0 moves it at once");
  AddNumber(app, "--frequency", model.naturalFrequency, {0.01, 100.0},
            "natural frequency of the model vessel's slip oscillation, rad/s");
  AddNumber(app, "--damping", model.dampingRatio, {0.0, 10.0}, "damping ratio of that oscillation");
  AddNumber(app, "--thruster-gain", model.thrusterGain, {0.0, 100.0},
            "the model vessel's slip acceleration of a yaw thruster group at full level, rad/s²");
  AddNumber(app, "--rudder-gain", model.rudderGain, {0.0, 100.0},
            "the model vessel's slip acceleration of the rudder at full level, rad/s²");
  AddNumber(app, "--slip", settings.initialSlip, {-1.0, 1.0},
            "the model vessel's initial slip once the mode is selected, rad");
  AddNumber(app, "--time", settings.flightTime, {1.0, 3600.0},
            "time flown after the initial slip or the kick, s: by default 60 for the model "
            "vessel, 40 for the DeltaGlider and Atlantis")
      ->default_str("");
  AddNumber(app, "--step", settings.stepLength, {1e-4, fly::kLongestStep},
            "simulation time per host step, s: 1/60 at 60 frames a second, ten times that under "
            "ten-fold time acceleration; less than 10, past the steps that the real vessels are "
            "fitted at by far, and at most the time flown");
  app.add_flag("--sweep", outputs.sweep,
               "also fly every mode at step lengths from 1/60 s to 1 s and tell where the slip "
               "still settles, and from which step the mode line says swinging");
  AddPath(app, "--svg", outputs.svg,
          "write the plot of slip against time to this file, - for standard output");
  AddPath(app, "--csv", outputs.csv,
          "write every step's slip and levels to this file, - for standard output");
  app.add_option("--compare", outputs.compare,
                 "fly the vessel of this recording of the simulator's core (Atlantis in a folder "
                 "atlantis-glide, the DeltaGlider in deltaglider-cruise or deltaglider-slow or "
                 "for a recording of the seven columns alone) in the mode of its file name, its "
                 "steps, its schedule and the condition of each of its rows, and print its "
                 "figures beside the recording's, and what the mode line says replayed on the "
                 "recording's own slip; the mode chord in the steps in which the recording took "
                 "it; exits with 3 when the verdicts differ, and with 2, flying nothing but the "
                 "line's replay, for a recording that is no flight, one of a vessel the rig cannot "
                 "tell (give --vessel) or one without the kick at 4 s")
      ->check(CLI::ExistingFile)
      ->type_name("RECORDING.csv");
  // Once the line is read, before what its options make of each other: a repeat first, and a
  // step longer than the flight, which would fly that one step and plot nothing of it.
  CountRepeatedOptions(app);
  app.callback([&app, &settings, &outputs, &choice] {
    RefuseRepeatedOptions(app);
    if (!(settings.stepLength < fly::kLongestStep)) {
      throw CLI::ValidationError(
          "--step", fmt::format("a step of {} s or more outlasts several swings of the real "
                                "vessels, far past the steps they are fitted at",
                                fly::Plain(fly::kLongestStep)));
    }
    ChooseVessel(app, choice, settings, outputs);
    if (settings.stepLength > settings.flightTime) {
      throw CLI::ValidationError(
          "--step", fmt::format("a step of {} s is longer than the flight, --time {}",
                                fly::Plain(settings.stepLength), fly::Plain(settings.flightTime)));
    }
  });
}

// The temporary directory that the scratch directory goes into, and the variable that named it.
std::string TemporaryDirectoryName() {
  const hostsim::TemporaryFolder folder = hostsim::TemporaryDirectory();
  return folder.variable ? fmt::format("{} ({})", folder.path.string(), folder.variable)
                         : folder.path.string();
}

// Makes the flights' scratch directory, the working directory, before any output file is
// written. Returns what stands in the way when the temporary directory is missing or cannot be
// written, else nothing. The module's sound client appends to its log in the working directory
// at every session, which the flights never read: the directory is removed at once, so that the
// log cannot be made there and nothing of the flights stays behind however the run ends, a kill
// included.
std::string MakeScratchDirectory(std::optional<hostsim::ScratchDirectory>& scratch) {
  try {
    scratch.emplace();
  } catch (const std::system_error& error) {
    return fmt::format("cannot make a scratch directory for the flights in {}: {}",
                       TemporaryDirectoryName(), error.code().message());
  }
  std::error_code ignored;
  std::filesystem::remove(scratch->path(), ignored);
  return "";
}

// Where the run writes: its output files, and the stream that takes the tables, which is
// standard error when a file goes to standard output.
std::vector<fly::Destination> Destinations(const fly::OutputFile* svg, const fly::OutputFile* csv) {
  std::vector<fly::Destination> destinations;
  bool outputTaken = false;
  for (const auto& [option, file] : {std::pair{"--svg", svg}, std::pair{"--csv", csv}}) {
    if (!file) {
      continue;
    }
    const std::string name = fmt::format("{} {}", option, file->Path());
    if (file->IsStandardOutput()) {
      destinations.push_back({name + " (standard output)", file->Stream(), false});
      outputTaken = true;
    } else {
      destinations.push_back({name, file->Stream(), true});
    }
  }
  destinations.push_back(outputTaken
                             ? fly::Destination{"the tables on standard error", stderr, false}
                             : fly::Destination{"the tables on standard output", stdout, false});
  return destinations;
}

// Refuses the run before anything is flown: every output file as it was.
int Refuse(const std::string& problem, std::initializer_list<fly::OutputFile*> files) {
  std::fprintf(stderr, "yawkeep-fly: %s\n", problem.c_str());
  for (fly::OutputFile* file : files) {
    if (file) {
      file->Discard();
    }
  }
  return kRefused;
}

std::string SettingsLine(const fly::FlightSettings& settings, const VesselChoice& choice,
                         bool compared = false) {
  const fly::YawModel& model = settings.model;
  // Steps of 1/60 s are what a pilot knows as 60 frames a second at normal speed.
  const std::string words = fly::StepWords(settings.stepLength);
  const std::string steps =
      fmt::format("{}, the rudder's delay {:.4g} s",
                  words == "60 frames a second"
                      ? "at " + words
                      : fmt::format("in steps of {:.4g} s ({})", settings.stepLength, words),
                  settings.rudderDelay);
  if (settings.airframe) {
    const fly::Condition& condition = choice.condition;
    const fly::YawModel atKick = settings.ModelAt(fly::kKickTime);
    const std::string air = compared ? "at the condition of each row of the recording"
                            : !choice.flight.empty()
                                ? "through the condition of its recorded flight " + choice.flight
                                : fmt::format("at {:.6g} Pa and {:.4g} m/s",
                                              condition.dynamicPressure, condition.airspeed);
    return fmt::format(
        "{} {}: at the kick {:.4g} rad/s, damping ratio {:.4g}, thruster gain {:.4g} rad/s², "
        "rudder gain {:.4g} rad/s². Kicked by 3 deg/s of yaw rate at 4 s, {:.4g} s flown from "
        "the kick {}. Judged as the recordings are: it keeps swinging when the slip's peak to "
        "peak over the last 20 s exceeds 0.05° (a flight shorter than 30 s by its settling time "
        "alone); it diverges when its slip leaves ±{:.3g}°.\n",
        settings.airframe->name, air, atKick.naturalFrequency, atKick.dampingRatio,
        atKick.thrusterGain, atKick.rudderGain, settings.flightTime, steps,
        settings.SlipRange() * 180.0 / M_PI);
  }
  return fmt::format(
      "Model vessel: {:.4g} rad/s, damping ratio {:.4g}, thruster gain {:.4g} rad/s², rudder gain "
      "{:.4g} rad/s². Initial slip {:.4g} rad, {:.4g} s flown {}. Settled: inside ±{} rad for "
      "good.\n",
      model.naturalFrequency, model.dampingRatio, model.thrusterGain, model.rudderGain,
      settings.initialSlip, settings.flightTime, steps, fly::kSettleBand);
}

// An interrupted run, or one whose reader of standard output went away, leaves no output file
// unfinished or made for the run.
void CleanUpOnSignal() { fly::RemoveUnfinishedFilesOnSignal(); }

// Writes the text to the stream that takes the tables; false, with the reason told, when it does
// not all get there.
bool WriteReport(std::FILE* report, const std::string& text) {
  if (std::fputs(text.c_str(), report) < 0 || std::fflush(report) != 0) {
    std::fprintf(stderr, "yawkeep-fly: cannot write %s: %s\n",
                 report == stdout ? "standard output" : "standard error", std::strerror(errno));
    return false;
  }
  return true;
}

// Flies the recording's flight and prints the two sets of figures; the status tells whether the
// verdicts agree.
int Compare(const CLI::App& app, const std::string& path, const fly::FlightSettings& flight,
            VesselChoice choice) {
  // The vessel given on the command line, else the one the recording names.
  fly::Recording recording;
  const std::string problem =
      fly::ReadRecording(path, recording, app.count("--vessel") > 0 ? flight.airframe : nullptr);
  if (!problem.empty()) {
    std::fprintf(stderr, "yawkeep-fly: %s\n", problem.c_str());
    return kRefused;
  }
  std::optional<hostsim::ScratchDirectory> scratch;
  const std::string scratchProblem = MakeScratchDirectory(scratch);
  if (!scratchProblem.empty()) {
    return Refuse(scratchProblem, {});
  }
  CleanUpOnSignal();
  // The chord in the steps in which the recording took it, for the replay as for the flight.
  const std::vector<long> chordSteps = fly::RecordedChordSteps(recording.steps, recording.mode);
  const fly::LineFigures replayed = fly::ReplayLine(recording, chordSteps);
  // The line's replay needs no vessel and no kick; the rig's flight beside it does.
  const std::string unflown = fly::UnflownProblem(recording);
  if (!unflown.empty()) {
    scratch.reset();
    std::fprintf(stderr, "yawkeep-fly: %s: %s\n", path.c_str(), unflown.c_str());
    const std::string report = fmt::format(
        "Recording {}: {}, {} rows in steps of {} s; the rig flies nothing beside it.\n\n{}", path,
        fly::ModeWords(recording.mode), recording.rows, fly::Plain(recording.stepLength),
        fly::LineReplayTable(replayed));
    return WriteReport(stdout, report) ? kRefused : kNotWritten;
  }
  // Its rows give the condition unless the command line did.
  const fly::Airframe& airframe = *recording.airframe;
  const bool conditionGiven = ConditionGiven(app);
  choice.condition = ConditionFor(app, choice, airframe);
  fly::FlightSettings vessel = fly::AirframeFlight(airframe, choice.condition);
  vessel.rudderDelay = flight.rudderDelay;
  fly::FlightSettings settings = fly::RecordedFlight(recording, vessel, conditionGiven);
  settings.chordSteps = chordSteps;
  const fly::FlightResult rig = fly::Fly(settings, recording.mode);
  scratch.reset();
  const std::string report = fmt::format(
      "Recording {}: {}, {} rows in steps of {} s.\n{}\n{}", path, fly::ModeWords(recording.mode),
      recording.rows, fly::Plain(recording.stepLength),
      SettingsLine(settings, choice, !conditionGiven),
      fly::ComparisonTable(recording, rig) + fly::LineComparisonRows(replayed, rig.line));
  if (!WriteReport(stdout, report)) {
    return kNotWritten;
  }
  return fly::VerdictsAgree(recording.judgement, rig.recorded, settings.SlipRange())
             ? 0
             : kVerdictDiffers;
}

}  // namespace

int main(int argc, char** argv) {
  fly::FlightSettings settings;
  Outputs outputs;
  VesselChoice choice;
  CLI::App app{
      "Flies a model vessel, the DeltaGlider or Atlantis with the Yawkeep damper on the stand-in "
      "host, once in every mode, and prints how fast each settles the slip."};
  AddOptions(app, settings, outputs, choice);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 gives each of its refusals a code of its own; a caller sees one status for every
    // refusal, and help is none.
    return app.exit(error) == 0 ? 0 : kRefused;
  }
  if (!outputs.compare.empty()) {
    return Compare(app, outputs.compare, settings, choice);
  }
  if (outputs.svg == "-" && outputs.csv == "-") {
    return Refuse("--svg and --csv cannot both go to standard output", {});
  }

  // Files are opened in the directory the rig was started in, before anything is flown, and
  // written afresh only once nothing can refuse the run any more.
  CleanUpOnSignal();
  std::unique_ptr<fly::OutputFile> svg;
  std::unique_ptr<fly::OutputFile> csv;
  if (!outputs.svg.empty()) {
    svg = std::make_unique<fly::OutputFile>(outputs.svg);
  }
  if (!outputs.csv.empty()) {
    csv = std::make_unique<fly::OutputFile>(outputs.csv);
  }
  for (const fly::OutputFile* file : {svg.get(), csv.get()}) {
    if (file && !file->Problem().empty()) {
      return Refuse(file->Problem(), {svg.get(), csv.get()});
    }
  }
  const std::string sameFile = fly::SameFileProblem(Destinations(svg.get(), csv.get()));
  if (!sameFile.empty()) {
    return Refuse(sameFile, {svg.get(), csv.get()});
  }
  std::optional<hostsim::ScratchDirectory> scratch;
  const std::string scratchProblem = MakeScratchDirectory(scratch);
  if (!scratchProblem.empty()) {
    return Refuse(scratchProblem, {svg.get(), csv.get()});
  }
  for (fly::OutputFile* file : {svg.get(), csv.get()}) {
    if (file) {
      file->Start();
    }
  }

  fly::SlipCurves curves(settings.flightTime);
  std::unique_ptr<fly::SamplesCsv> rows;
  fly::SampleSinks samples;
  if (svg) {
    samples.Add(curves);
  }
  if (csv) {
    rows = std::make_unique<fly::SamplesCsv>(*csv);
    samples.Add(*rows);
  }
  const std::vector<fly::FlightResult> flights = fly::FlyEveryMode(settings, &samples);
  const std::vector<fly::SweepRow> sweep =
      outputs.sweep ? fly::Sweep(settings) : std::vector<fly::SweepRow>{};
  scratch.reset();

  bool written = true;
  if (svg) {
    svg->Write(fly::SlipPlotSvg(flights, curves, settings));
  }
  for (fly::OutputFile* file : {svg.get(), csv.get()}) {
    if (file && !file->Close()) {
      std::fprintf(stderr, "yawkeep-fly: %s\n", file->Problem().c_str());
      written = false;
    }
  }
  if (!written) {
    return kNotWritten;
  }
  // Standard output holds nothing but a file sent there; the tables then go to the error stream.
  const bool outputTaken = (svg && svg->IsStandardOutput()) || (csv && csv->IsStandardOutput());
  std::FILE* report = outputTaken ? stderr : stdout;
  const std::string results =
      settings.recordedSchedule ? fly::RecordedResultsTable(flights) : fly::ResultsTable(flights);
  std::string tables = SettingsLine(settings, choice) + "\n" + results;
  if (outputs.sweep) {
    tables += "\n" + fly::SweepTable(sweep, settings.recordedSchedule) + "\n" +
              fly::SettlingLimitsTable(sweep, settings.recordedSchedule) + "\n" +
              fly::LineSweepTable(sweep);
  }
  return WriteReport(report, tables) ? 0 : kNotWritten;
}
