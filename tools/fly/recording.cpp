/*
 * Reads a flight recorded as comma-separated rows and sets its figures beside those of a flight of
 * the rig. ReadRecording checks the rows one by one, then goes over them again from the kick on to
 * find which controls moved and to feed the slip to a RecordedWatch. RecordedFlight gives the rig
 * the same step and duration, and ComparisonTable prints both judgements. A problem comes back as
 * text, and an empty string means success.
 */
#include "recording.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "numbers.h"
#include "tables.h"

namespace fly {
namespace {

constexpr const char* kHeader = "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6";
// Goes with kHeader and the field indices in ReadRow: a changed column means changing all three.
constexpr std::size_t kColumns = 7;

struct Row {
  double simt;
  double simdt;
  double slip;  // rad
  double rudder;
  double group5;
  double group6;
};

// The row's fields as numbers; none when a field is no finite number or one is missing or over.
std::optional<Row> ReadRow(const std::string& line) {
  std::vector<double> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) {
    const std::optional<double> value = ReadNumber(field);
    if (!value) {
      return std::nullopt;
    }
    fields.push_back(*value);
  }
  // getline yields no empty field after a final comma, so "1,2,3,4,5,6,7," also gives seven fields
  // and needs its own check. An empty line fails on the count first, before back() is called.
  if (fields.size() != kColumns || line.back() == ',') {
    return std::nullopt;
  }
  // Field 3, the yaw rate, must be a number but is not kept.
  return Row{fields[0], fields[1], fields[2] * M_PI / 180.0, fields[4], fields[5], fields[6]};
}

DamperMode DrivenMode(bool thrusters, bool rudder) {
  if (thrusters && rudder) {
    return RudderAndRcs;
  }
  if (thrusters) {
    return Rcs;
  }
  return rudder ? RudderOnly : Off;
}

// A settling time of the recording or the rig, in s; "-" where the slip never stays below the
// band.
std::string SettleFigure(const std::optional<double>& settleTime) {
  return settleTime ? Number(*settleTime) : "-";
}

}  // namespace

std::string ReadRecording(const std::string& path, Recording& recording) {
  std::ifstream in(path);
  if (!in) {
    return fmt::format("cannot read the recording {}", path);
  }
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    return fmt::format("{} is no recording: its first line is not {}", path, kHeader);
  }
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    const std::optional<Row> row = ReadRow(line);
    if (!row) {
      return fmt::format("{}, line {}: not {} numbers: {}", path, rows.size() + 2, kColumns,
                         line.substr(0, 80));
    }
    // Compared with the first row, not the previous one, so that small differences cannot add up.
    if (!rows.empty() && std::fabs(row->simdt - rows.front().simdt) > 1e-9) {
      return fmt::format("{}, line {}: a step of {} s among steps of {} s", path, rows.size() + 2,
                         Plain(row->simdt), Plain(rows.front().simdt));
    }
    rows.push_back(*row);
  }
  // The loop ends the same way at the end of the file and on a read error; bad() tells them apart.
  if (in.bad()) {
    return fmt::format("cannot read the recording {}", path);
  }
  if (rows.empty() || !(rows.front().simdt > 0.0) ||
      rows.back().simt + rows.back().simdt <= kKickTime + rows.front().simdt) {
    return fmt::format("{}: the recording ends before the kick at {} s", path, Plain(kKickTime));
  }

  const double h = rows.front().simdt;
  const double end = rows.back().simt + h;
  bool thrusters = false;
  bool rudder = false;
  RecordedWatch watch(end - kKickTime, h);
  // The pilot's presses pass through the modes before the one flown: what the module drives is
  // told by the rows from the kick on.
  for (const Row& row : rows) {
    // Half a step of slack keeps a row whose time is rounded to just under the kick: with h =
    // 0.02, one 0.001 s early counts, one 0.02 s early does not.
    if (row.simt > kKickTime - h / 2) {
      thrusters = thrusters || row.group5 != 0.0 || row.group6 != 0.0;
      rudder = rudder || row.rudder != 0.0;
      watch.Take(row.simt - kKickTime, row.slip);
    }
  }
  // Assigned only here, so a refused recording leaves the caller's value as it was. The flight
  // time counts from the kick.
  recording = Recording{DrivenMode(thrusters, rudder), h, end - kKickTime,
                        static_cast<long>(rows.size()), watch.Judgement()};
  return "";
}

FlightSettings RecordedFlight(const Recording& recording, FlightSettings glider) {
  glider.stepLength = recording.stepLength;
  glider.flightTime = recording.flightTime;
  return glider;
}

std::string ComparisonTable(const Recording& recording, const FlightResult& rig) {
  const RecordedJudgement& recorded = recording.judgement;
  const RecordedJudgement& flown = rig.recorded;
  return fmt::format(
      "| figure | recording | rig |\n"
      "|---|---:|---:|\n"
      "| peak slip (°) | {} | {} |\n"
      "| below 0.1° for good after the kick (s) | {} | {} |\n"
      "| swing over the last 20 s (° peak to peak) | {} | {} |\n"
      "| verdict | {} | {} |\n",
      Degrees(recorded.peakSlip), Degrees(flown.peakSlip), SettleFigure(recorded.settleTime),
      SettleFigure(flown.settleTime), Degrees(recorded.swing), Degrees(flown.swing),
      Verdict(recorded), Verdict(flown));
}

}  // namespace fly
