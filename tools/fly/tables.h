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

// A number with three significant digits: 0.0167, 39.9, 1230; with an exponent below 0.0001 and
// from 100000 on, 1.00e-300.
std::string Number(double value);

}  // namespace fly
