// The samples of every flight as comma-separated values, one row per host step, written as the
// flights go.
#pragma once

#include <string>

#include "flight.h"
#include "output_file.h"

namespace fly {

// A value as the CSV writes it: ten significant digits, without the noise of the binary
// fraction's last digits (0.4, where the shortest exact form is 0.40000000000000036) and
// without a sign on zero; it reads back within half a unit of its tenth digit.
std::string CsvNumber(double value);

// Columns: the mode as the guide names it, time since the initial slip or the kick (s), the slip
// the module read (rad), the levels it left on group 5, group 6 and the rudder, and the rudder's
// actual position, which follows its level at the host's rate. The header row is written at
// once.
class SamplesCsv : public SampleSink {
 public:
  explicit SamplesCsv(OutputFile& file);
  void Take(DamperMode mode, const Sample& sample) override;

 private:
  OutputFile& file_;
};

}  // namespace fly
