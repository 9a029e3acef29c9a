// The samples of every flight as comma-separated values, one row per host step.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// Columns: mode, time since the initial slip (s), the slip the module read (rad), and the
// levels it left on group 5, group 6 and the rudder.
std::string SamplesCsv(const std::vector<FlightResult>& flights);

}  // namespace fly
