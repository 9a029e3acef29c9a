#include "samples_csv.h"

#include <fmt/format.h>

#include <iterator>

namespace fly {

std::string CsvNumber(double value) {
  // -0 and a negative value that rounds to nothing print as 0.
  const std::string text = fmt::format("{:.10g}", value == 0.0 ? 0.0 : value);
  return text == "-0" ? "0" : text;
}

SamplesCsv::SamplesCsv(OutputFile& file) : file_(file) {
  file_.Write("mode,time_s,slip_rad,group5,group6,rudder,rudder_position\n");
}

void SamplesCsv::Take(DamperMode mode, const Sample& sample) {
  fmt::memory_buffer row;
  fmt::format_to(std::back_inserter(row), "{},{},{},{},{},{},{}\n", ModeWords(mode),
                 CsvNumber(sample.time), CsvNumber(sample.slip), CsvNumber(sample.levels.group5),
                 CsvNumber(sample.levels.group6), CsvNumber(sample.levels.rudder),
                 CsvNumber(sample.rudder));
  file_.Write({row.data(), row.size()});
}

}  // namespace fly
