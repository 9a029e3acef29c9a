#include "samples_csv.h"

#include <fmt/format.h>

namespace fly {

std::string SamplesCsv(const std::vector<FlightResult>& flights) {
  std::string csv = "mode,time_s,slip_rad,group5,group6,rudder\n";
  for (const FlightResult& flight : flights) {
    for (const Sample& sample : flight.samples) {
      csv += fmt::format("{},{},{},{},{},{}\n", ModeName(flight.mode), sample.time, sample.slip,
                         sample.levels.group5, sample.levels.group6, sample.levels.rudder);
    }
  }
  return csv;
}

}  // namespace fly
