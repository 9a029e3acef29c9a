// Up to which step length each mode still settles the slip, read off a sweep of step lengths,
// and what that step is as time acceleration at a few frame rates and as the lowest frame rate
// at 1×: the pilot's guide prints this table for each real vessel's recorded flight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// The frame rates at which the table gives the time acceleration.
const std::vector<double>& LimitFrameRates();

// Whether the flight settles: judged as the recordings are, or by the settling band.
bool SettlesIn(const FlightResult& flight, bool recordedJudgement);

// The longest step of the sweep up to which the mode settles at every step: the one before the
// first step at which it does not; none when it does not settle even at the first.
std::optional<double> LongestSettlingStep(const std::vector<SweepRow>& rows, DamperMode mode,
                                          bool recordedJudgement);

// The cells of one row for a limit of this step: the step ("0.067 s"), the lowest frame rate at
// 1× ("15 frames a second") and the time acceleration at each of LimitFrameRates ("4×").
std::vector<std::string> SettlingLimitCells(double stepLength);

// One row per flown mode, Off among them: its cells as above, or that it settles at no step of
// the sweep, or at every one.
std::string SettlingLimitsTable(const std::vector<SweepRow>& rows, bool recordedJudgement);

}  // namespace fly
