#include "samples_csv.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace fly {

namespace {

// Appends the value as CsvNumber gives it, without a string of its own: a flight writes millions.
void AppendCsvNumber(fmt::memory_buffer& out, double value) {
  char text[32];
  // -0, and a negative value that rounds to nothing, print as 0.
  const auto written = fmt::format_to_n(text, sizeof text, "{:.10g}", value == 0.0 ? 0.0 : value);
  const std::size_t size = std::min(written.size, sizeof text);
  if (size == 2 && text[0] == '-' && text[1] == '0') {
    out.push_back('0');
  } else {
    out.append(text, text + size);
  }
}

}  // namespace

std::string CsvNumber(double value) {
  fmt::memory_buffer text;
  AppendCsvNumber(text, value);
  return fmt::to_string(text);
}

SamplesCsv::SamplesCsv(OutputFile& file) : file_(file) {
  file_.Write("mode,time_s,slip_rad,group5,group6,rudder,rudder_position\n");
}

void SamplesCsv::Take(DamperMode mode, const Sample& sample) {
  fmt::memory_buffer row;
  fmt::format_to(std::back_inserter(row), "{}", ModeWords(mode));
  for (double value : {sample.time, sample.slip, sample.levels.group5, sample.levels.group6,
                       sample.levels.rudder, sample.rudder}) {
    row.push_back(',');
    AppendCsvNumber(row, value);
  }
  row.push_back('\n');
  file_.Write({row.data(), row.size()});
}

}  // namespace fly
