// yawkeep-fly: flies a model vessel with the real module on the stand-in host, once in every
// mode, and prints how well and how fast the damper settles the slip.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "samples_csv.h"
#include "slip_plot.h"
#include "tables.h"

namespace {

struct Outputs {
  std::string svg;
  std::string csv;
  bool sweep = false;
};

void AddOptions(CLI::App& app, fly::FlightSettings& settings, Outputs& outputs) {
  fly::YawModel& model = settings.model;
  app.add_option("--frequency", model.naturalFrequency,
                 "natural frequency of the vessel's slip oscillation, rad/s")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--damping", model.dampingRatio, "damping ratio of that oscillation")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--thruster-gain", model.thrusterGain,
                 "slip acceleration of a yaw thruster group at full level, rad/s²")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--rudder-gain", model.rudderGain,
                 "slip acceleration of the rudder at full level, rad/s²")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--slip", settings.initialSlip, "initial slip once the mode is selected, rad")
      ->check(CLI::Range(-1.0, 1.0))
      ->capture_default_str();
  app.add_option("--time", settings.flightTime, "time flown after the initial slip, s")
      ->check(CLI::Range(1.0, 3600.0))
      ->capture_default_str();
  app.add_option("--step", settings.stepLength,
                 "simulation time per host step, s: 1/60 at 60 frames a second, ten times that "
                 "under ten-fold time acceleration")
      ->check(CLI::Range(1e-4, 10.0))
      ->capture_default_str();
  app.add_flag("--sweep", outputs.sweep,
               "also fly every mode at step lengths from 1/60 s to 1 s and tell where the slip "
               "still settles");
  app.add_option("--svg", outputs.svg, "write the plot of slip against time to this file");
  app.add_option("--csv", outputs.csv, "write every step's slip and levels to this file");
}

// Paths given on the command line are taken from the directory the rig was started in.
std::string Absolute(const std::string& path) {
  return path.empty() ? path : std::filesystem::absolute(path).string();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "yawkeep-fly: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string SettingsLine(const fly::FlightSettings& settings) {
  const fly::YawModel& model = settings.model;
  return fmt::format(
      "Model vessel: {:.4g} rad/s, damping ratio {:.4g}, thruster gain {:.4g} rad/s², rudder gain "
      "{:.4g} rad/s². Initial slip {:.4g} rad, {:.4g} s flown in steps of {:.4g} s. Settled: "
      "inside ±{} rad for good.\n",
      model.naturalFrequency, model.dampingRatio, model.thrusterGain, model.rudderGain,
      settings.initialSlip, settings.flightTime, settings.stepLength, fly::kSettleBand);
}

}  // namespace

int main(int argc, char** argv) {
  fly::FlightSettings settings;
  Outputs outputs;
  CLI::App app{
      "Flies a model vessel with the Yawkeep damper on the stand-in host, once in every mode, "
      "and prints how fast each settles the slip."};
  AddOptions(app, settings, outputs);
  CLI11_PARSE(app, argc, argv);
  outputs.svg = Absolute(outputs.svg);
  outputs.csv = Absolute(outputs.csv);

  std::vector<fly::FlightResult> flights;
  std::vector<fly::SweepRow> sweep;
  {
    const hostsim::ScratchDirectory scratch;
    flights = fly::FlyEveryMode(settings);
    if (outputs.sweep) {
      sweep = fly::Sweep(settings);
    }
  }

  std::fputs((SettingsLine(settings) + "\n" + fly::ResultsTable(flights)).c_str(), stdout);
  if (outputs.sweep) {
    std::fputs(("\n" + fly::SweepTable(sweep)).c_str(), stdout);
  }
  bool written = true;
  if (!outputs.svg.empty()) {
    written = WriteFile(outputs.svg, fly::SlipPlotSvg(flights, settings)) && written;
  }
  if (!outputs.csv.empty()) {
    written = WriteFile(outputs.csv, fly::SamplesCsv(flights)) && written;
  }
  return written ? 0 : 1;
}
