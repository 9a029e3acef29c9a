// The rig's tables, in Markdown so that they can stand in a document as printed.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// One row per flight: settling time, how much faster than the flight in Off, the largest slip
// after the first swing, and the actuator use.
std::string ResultsTable(const std::vector<FlightResult>& flights);

// One row per step length, one column per mode: the settling time, or that it does not settle.
std::string SweepTable(const std::vector<SweepRow>& rows);

// A number with three significant digits and no exponent.
std::string Number(double value);

}  // namespace fly
