#include "recorded_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "plugin/callbacks.h"
#include "tables.h"

namespace fly {
namespace {

constexpr const char* kReplayedVessel = "replayed";
constexpr double kHoldOff = 0.3;  // s, the module's between two chords, and from the start

bool ThrustersSet(const RecordedRow& row) { return row.group5 != 0.0 || row.group6 != 0.0; }

bool DrivesThrusters(DamperMode mode) { return mode == Rcs || mode == RudderAndRcs; }

// Where the rows' steps start: a file whose first row is stamped with one step stamps each row
// with its step's end.
double StampOffset(const std::vector<RecordedRow>& rows) {
  return rows.front().simt > rows.front().simdt / 2 ? rows.front().simdt : 0.0;
}

// The schedule's row for a press at this time, after the press in the row before (or none).
std::optional<long> ScheduledRow(const std::vector<RecordedRow>& rows, double time, long before) {
  const double offset = StampOffset(rows);
  // Against the rounding of times printed to a few decimals, and summed step by step.
  const double slack = rows.front().simdt * 1e-6;
  const double lastPress = before < 0 ? 0.0 : rows[static_cast<std::size_t>(before)].simt - offset;
  for (auto i = static_cast<std::size_t>(before + 1); i < rows.size(); ++i) {
    const double start = rows[i].simt - offset;
    if (start + rows[i].simdt > time + slack && start - lastPress > kHoldOff + slack) {
      return static_cast<long>(i);
    }
  }
  return std::nullopt;
}

// The first row from first to last in which the levels show the mode, after a press in the row
// before first; none where they do not.
std::optional<long> ShownRow(const std::vector<RecordedRow>& rows, DamperMode mode, long first,
                             long last) {
  bool thrustersSince = first > 0 && ThrustersSet(rows[static_cast<std::size_t>(first - 1)]);
  for (long i = first; i <= last && i < static_cast<long>(rows.size()); ++i) {
    const bool set = ThrustersSet(rows[static_cast<std::size_t>(i)]);
    if (DrivesThrusters(mode) ? set : !set && thrustersSince) {
      return i;
    }
    thrustersSince = thrustersSince || set;
  }
  return std::nullopt;
}

std::string ShortestSwingingStep(const std::vector<SweepRow>& rows, DamperMode mode) {
  for (const SweepRow& row : rows) {
    for (const FlightResult& flight : row.flights) {
      if (flight.mode == mode && flight.line.firstSwinging) {
        return Number(row.stepLength);
      }
    }
  }
  return "at none swept";
}

}  // namespace

std::vector<long> RecordedChordSteps(const std::vector<RecordedRow>& rows, DamperMode mode) {
  std::vector<long> steps;
  for (int press = 0; press < PressesFromUnset(mode) && !rows.empty(); ++press) {
    const long before = steps.empty() ? -1 : steps.back();
    const std::optional<long> scheduled = ScheduledRow(rows, kRecordedPressTimes[press], before);
    const long last = scheduled ? *scheduled + 1 : static_cast<long>(rows.size()) - 1;
    const std::optional<long> shown =
        ShownRow(rows, static_cast<DamperMode>(press + 1), before + 1, last);
    if (!shown && !scheduled) {
      break;  // the recording ends before the press
    }
    steps.push_back(shown ? *shown : *scheduled);
  }
  return steps;
}

LineFigures ReplayLine(const Recording& recording, const std::vector<long>& chordSteps) {
  StartSession(kReplayedVessel);
  LineWatch watch(recording.flightTime, recording.stepLength);
  for (std::size_t i = 0; i < recording.steps.size(); ++i) {
    const RecordedRow& row = recording.steps[i];
    HoldModeChord(std::find(chordSteps.begin(), chordSteps.end(), static_cast<long>(i)) !=
                  chordSteps.end());
    StepModuleOn(kReplayedVessel, row.slip, row.simt, row.simdt);
    HoldModeChord(false);
    // The rows the recordings' judgement takes: from the kick's on.
    if (row.simt > kKickTime - row.simdt / 2) {
      watch.Take(row.simt - kKickTime, LineSaysSwinging());
    }
  }
  opcCloseRenderViewport();
  return watch.Figures();
}

std::string LineComparisonRows(const LineFigures& replayed, const LineFigures& flown) {
  return fmt::format(
      "| the line says swinging after the kick, from (s) | {} | {} |\n"
      "| the line says swinging over the last 20 s (share of the steps) | {} | {} |\n",
      FirstSwingingCell(replayed), FirstSwingingCell(flown), SwingingShareCell(replayed),
      SwingingShareCell(flown));
}

std::string LineReplayTable(const LineFigures& replayed) {
  return fmt::format(
      "| figure | recording |\n"
      "|---|---:|\n"
      "| the line says swinging after the kick, from (s) | {} |\n"
      "| the line says swinging over the last 20 s (share of the steps) | {} |\n",
      FirstSwingingCell(replayed), SwingingShareCell(replayed));
}

std::string LineSweepTable(const std::vector<SweepRow>& rows) {
  std::string table =
      "| mode | shortest step at which the line says swinging (s) |\n"
      "|---|---:|\n";
  for (DamperMode mode : {Rcs, RudderOnly, RudderAndRcs}) {
    table += fmt::format("| {} | {} |\n", ModeWords(mode), ShortestSwingingStep(rows, mode));
  }
  return table;
}

}  // namespace fly
