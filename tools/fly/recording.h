// A recording of the module flown in the simulator's own core, read back to be compared with the
// rig's vessel: one row per host step, after the module's work in that step, with the columns
// simt, simdt, slip_deg, yaw_rate_dps, rudder, group5 and group6, and after them any others, of
// which the vessel's condition, dynp_pa and airspeed_mps, is flown where it is there.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// One row of a recording: its step's time, length and slip, and the levels after the module's
// work in it.
struct RecordedRow {
  double simt;   // s, as the row gives it
  double simdt;  // s
  double slip;   // rad
  double rudder;
  double group5;
  double group6;
};

struct Recording {
  // The mode its file name gives (none, off, rcs, rudder-only, rudder-and-rcs); for a name that
  // gives none, what the module drove: the thrusters, the rudder, both, or nothing (Off).
  DamperMode mode = Off;
  // The vessel flown: the one given, else the one the recording names; none where neither does.
  const Airframe* airframe = &DeltaGlider();
  // Whether the yaw rate jumps by the kick in the first step from kKickTime on: not in a flight
  // that was never kicked, such as a glider parked or rolling on the runway.
  bool kicked = true;
  double stepLength = 0.0;  // s
  double flightTime = 0.0;  // s from the kick to the end of the last row's step
  long rows = 0;
  RecordedJudgement judgement;  // from the kick's row on
  // The vessel's condition in each row; the DeltaGlider's cruise where the recording has no
  // dynp_pa, the vessel's own airspeed where it has no airspeed_mps.
  ConditionSchedule conditions;
  // Every row, in order.
  std::vector<RecordedRow> steps;
};

// The mode that a recording's file name gives: "none" (no mode chosen), "off", "rcs",
// "rudder-only" or "rudder-and-rcs" just before its "-step"; none for a name without one.
std::optional<DamperMode> ModeOfFileName(const std::string& path);

// The vessel of a recording in this file by its folder: Atlantis in atlantis-glide, the
// DeltaGlider in deltaglider-cruise and deltaglider-slow; none in any other, such as ground
// (the glider on the runway, which the rig does not fly) or orbit (a Shuttle-A).
const Airframe* VesselOfFolder(const std::string& path);

// The vessel a recording names: its folder's, or for one of the seven columns alone, as the
// first flights are, the DeltaGlider of their cruise; none for any other.
const Airframe* VesselOfRecording(const std::string& path, bool sevenColumnsAlone);

// rad/s: the least rise of the yaw rate in the kick's step that tells the kick. The kick is
// 3°/s; the longest steps recorded (0.6 s) show a rise of 0.33°/s by the step's end, a flight
// never kicked one of 0.0002°/s.
constexpr double kLeastKickRise = 0.1 * M_PI / 180.0;

// Reads the recording at path into recording; returns what is wrong with it, or nothing: a file
// that cannot be read, a header without the recordings' seven columns, a row without a field for
// each column of the header or one that is not numbers, steps of different lengths, a time that
// does not grow by each row's step (one that jumps, stays or runs backward), a line longer than
// any row can be, or a flight that ends before the step of the kick. Lines may end in CRLF, and
// the file may begin with a UTF-8 byte-order mark. The vessel is the given one, else the one
// the recording names (VesselOfRecording).
std::string ReadRecording(const std::string& path, Recording& recording,
                          const Airframe* vessel = nullptr);

// What keeps the rig from flying the recording's flight, or nothing: a vessel that neither the
// recording nor the command line names, or a flight without the kick.
std::string UnflownProblem(const Recording& recording);

// The settings that fly the recording's flight: its mode, steps, schedule and vessel, on the
// given flight; at the condition of each of its rows unless keepCondition, which flies the
// flight's own.
FlightSettings RecordedFlight(const Recording& recording, FlightSettings flight,
                              bool keepCondition = false);

// The recording's figures and the rig's flight's side by side, as a Markdown table.
std::string ComparisonTable(const Recording& recording, const FlightResult& rig);

}  // namespace fly
