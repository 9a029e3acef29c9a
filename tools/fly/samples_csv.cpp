/*
 * Builds each sample's row in a memory buffer and hands it to the output file in one write, with
 * the values in the order of the header the constructor wrote.
 */
#include "samples_csv.h"

#include <fmt/format.h>

#include <iterator>

namespace fly {

SamplesCsv::SamplesCsv(OutputFile& file) : file_(file) {
  file_.Write("mode,time_s,slip_rad,group5,group6,rudder,rudder_position\n");
}

void SamplesCsv::Take(DamperMode mode, const Sample& sample) {
  fmt::memory_buffer row;
  fmt::format_to(std::back_inserter(row), "{},{},{},{},{},{},{}\n", ModeWords(mode), sample.time,
                 sample.slip, sample.levels.group5, sample.levels.group6, sample.levels.rudder,
                 sample.rudder);
  file_.Write({row.data(), row.size()});
}

}  // namespace fly
