// The rig's tables, in Markdown so that they can stand in a document as printed.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// One row per flight: settling time, how much faster than the flight in Off, the largest slip
// after the first swing, and the actuator use: of the thrusters, of the rudder's level as the
// module set it and of the rudder as it moved.
std::string ResultsTable(const std::vector<FlightResult>& flights);

// One row per flight judged as the recordings of the simulator's core are: the peak slip, when
// the slip stays below 0.1° for good, its swing over the last 20 s and the verdict, and the
// actuator use.
std::string RecordedResultsTable(const std::vector<FlightResult>& flights);

// One row per step length, one column per mode: the settling time, or that it does not settle,
// judged by the settling band or, for recordedJudgement, as the recordings are.
std::string SweepTable(const std::vector<SweepRow>& rows, bool recordedJudgement = false);

// A step length as the time acceleration that gives it at 60 frames a second: "60 frames a
// second" for 1/60 s (and 0.0166667 s, as the rig prints it), "6× at 60 frames a second" for
// 0.1 s.
std::string StepWords(double stepLength);

// The vessel's name in the possessive, as a sentence names it: "the DeltaGlider's",
// "Atlantis's".
std::string Possessive(const Airframe& airframe);

// In degrees, three significant digits.
std::string Degrees(double radians);

// The swing over the last 20 s in degrees; "-" for a flight too short to judge by it, or one
// that diverged before those 20 s began.
std::string SwingFigure(const RecordedJudgement& judgement);

// The time after which the slip stays below 0.1° for good, in s; "-" for a flight that has
// none: one that keeps swinging, diverges, or never stays below 0.1°.
std::string SettleFigure(const RecordedJudgement& judgement);

// The recordings' verdict: "settles in 3.30 s", "keeps swinging, 0.285° peak to peak", or
// "diverges at 12.4 s"; a flight too short for its last 20 s to tell, "settles in 6.90 s" or
// "does not settle".
std::string Verdict(const RecordedJudgement& judgement);

// A flight's verdict as every table and the plot's legend give it: the recordings' for a flight
// judged as they are (recordedJudgement), else by the settling band: "settles in 3.02 s",
// "does not settle" or "diverges at 1.50 s".
std::string FlightVerdict(const FlightResult& flight, bool recordedJudgement);

// A number with three significant digits: 0.0167, 39.9, 1230; with an exponent below 0.0001 and
// from 100000 on, 1.00e-300.
std::string Number(double value);

}  // namespace fly
