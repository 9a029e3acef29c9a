// A recording of the module flown in the simulator's own core, read back to be compared with the
// rig's DeltaGlider: one row per host step, after the module's work in that step, with the
// columns simt, simdt, slip_deg, yaw_rate_dps, rudder, group5 and group6 first, and the
// recording's own after them.
#pragma once

#include <string>

#include "flight.h"

namespace fly {

struct Recording {
  // What the module drove: the thrusters, the rudder, both, or nothing (Off, or no mode chosen).
  DamperMode mode = Off;
  double stepLength = 0.0;  // s
  double flightTime = 0.0;  // s from the kick to the end of the last row's step
  long rows = 0;
  RecordedJudgement judgement;  // from the kick's row on
};

// Reads the recording at path into recording; returns what is wrong with it, or nothing: a file
// that cannot be read, a header that does not begin with the recordings' columns, a row without
// a field for each column of the header or one that is not numbers, steps of different lengths,
// a time that does not grow by each row's step (one that jumps, stays or runs backward), a line
// longer than any row can be, or a flight that ends before the kick. Lines may end in CRLF.
std::string ReadRecording(const std::string& path, Recording& recording);

// The settings that fly the recording's flight: its mode, steps and schedule, on the given
// DeltaGlider flight.
FlightSettings RecordedFlight(const Recording& recording, FlightSettings glider);

// The recording's figures and the rig's flight's side by side, as a Markdown table.
std::string ComparisonTable(const Recording& recording, const FlightResult& rig);

}  // namespace fly
