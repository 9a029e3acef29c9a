// The mode line on a recording of the simulator's core: the steps in which the recording's pilot
// held the mode chord, and the recording's own slip run row by row through the module on the
// stand-in host, in the recording's mode, so that what the line would have said there can stand
// beside what it says in the rig's flight.
#pragma once

#include <string>
#include <vector>

#include "flight.h"
#include "line_watch.h"
#include "recording.h"

namespace fly {

// The rows (by index from the first) in whose steps the recording's pilot held the mode chord on
// the way from Unset to the mode. Each is the first row after the press before in which the
// recorded levels show the mode the press leads to: a thruster group set for RCS and for rudder
// and RCS, both groups let go, after a mode that set them, for rudder only and for Off. Where the
// levels show nothing up to the row after the schedule's (a vessel at rest, whose slip is 0, or
// one whose thrusters push nothing), the press is the schedule's: in the step that holds its
// time of kRecordedPressTimes, or the first after it that is more than the module's hold-off
// after the press before and after the session's start. A row stamped with its step's end, as the
// rows of a file that starts at one step are, holds the step that ends there.
std::vector<long> RecordedChordSteps(const std::vector<RecordedRow>& rows, DamperMode mode);

// The recording's slip, row by row at the row's time, through a fresh load of the module with
// the chord held in those rows, and what the line said after each row from the kick on.
LineFigures ReplayLine(const Recording& recording, const std::vector<long>& chordSteps);

// The comparison table's rows of the line: the replay of the recording beside the rig's flight.
std::string LineComparisonRows(const LineFigures& replayed, const LineFigures& flown);
// The replay's table alone, for a recording that the rig flies no vessel beside.
std::string LineReplayTable(const LineFigures& replayed);

// For each driving mode, the shortest step of the sweep at which the line says swinging after
// the kick or the initial slip, as a Markdown table.
std::string LineSweepTable(const std::vector<SweepRow>& rows);

}  // namespace fly
