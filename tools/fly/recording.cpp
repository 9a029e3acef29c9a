#include "recording.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <sstream>
#include <vector>

#include "numbers.h"
#include "tables.h"

namespace fly {
namespace {

constexpr const char* kHeader = "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6";
constexpr std::size_t kColumns = 7;
// The longest line read: far beyond any row of the recordings' columns (a dozen numbers of about
// ten characters), so that a file that is no recording, /dev/zero or one without line ends, is
// refused after this many characters instead of being read into memory whole.
constexpr std::size_t kLongestLine = 4096;
// How far a row's time may be from the time before it and the step's length, as a share of the
// step: the recordings print their times to four decimals and more, which steps of 0.02 s miss
// by at most 0.0001 s.
constexpr double kTimeTolerance = 0.01;

struct Row {
  double simt;
  double simdt;
  double slip;  // rad
  double rudder;
  double group5;
  double group6;
};

enum class LineRead { kLine, kEnd, kTooLong };

// The next line of the file, without its line end: a line feed, or a carriage return and a line
// feed as a file written on Windows ends its lines. kTooLong once it passes kLongestLine.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  char c = '\0';
  bool read = false;
  while (in.get(c)) {
    read = true;
    if (c == '\n') {
      break;
    }
    if (line.size() == kLongestLine) {
      return LineRead::kTooLong;
    }
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return read ? LineRead::kLine : LineRead::kEnd;
}

std::size_t FieldCount(const std::string& line) {
  return 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
}

// A header names the recordings' seven columns first; any after them are the recording's own.
bool IsHeader(const std::string& line) {
  const std::string seven = kHeader;
  return line == seven || line.compare(0, seven.size() + 1, seven + ",") == 0;
}

// What is wrong with a row that does not have a field for each column of the header, else
// nothing.
std::string FieldCountProblem(const std::string& line, std::size_t columns) {
  if (line.empty()) {
    return fmt::format("an empty line where a row of {} fields belongs", columns);
  }
  const std::size_t fields = FieldCount(line);
  return fields == columns ? ""
                           : fmt::format("{} fields where the header has {}: {}", fields, columns,
                                         line.substr(0, 80));
}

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
  if (fields.size() < kColumns || line.back() == ',') {
    return std::nullopt;
  }
  return Row{fields[0], fields[1], fields[2] * M_PI / 180.0, fields[4], fields[5], fields[6]};
}

// What is wrong with the time of a row after the one before, else nothing: the host's time grows
// by each step's length, step after step.
std::string TimeProblem(const Row& before, const Row& row) {
  const double grown = row.simt - before.simt;
  if (std::fabs(grown - row.simdt) <= kTimeTolerance * row.simdt) {
    return "";
  }
  if (grown < 0.0) {
    return fmt::format("the time runs backward, from {} s to {} s", Plain(before.simt),
                       Plain(row.simt));
  }
  if (grown == 0.0) {
    return fmt::format("the time stays at {} s over a step of {} s", Plain(row.simt),
                       Plain(row.simdt));
  }
  return fmt::format("the time jumps from {} s to {} s, where a step of {} s leads to {} s",
                     Plain(before.simt), Plain(row.simt), Plain(row.simdt),
                     Plain(before.simt + row.simdt));
}

// A problem of the recording's line with this number.
std::string AtLine(const std::string& path, std::size_t number, const std::string& problem) {
  return fmt::format("{}, line {}: {}", path, number, problem);
}

std::string TooLongProblem(const std::string& path, std::size_t number) {
  return AtLine(path, number,
                fmt::format("longer than any row can be, over {} characters", kLongestLine));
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
  LineRead read = ReadLine(in, line);
  if (read == LineRead::kTooLong) {
    return TooLongProblem(path, 1);
  }
  if (read == LineRead::kEnd || !IsHeader(line)) {
    return fmt::format("{} is no recording: its first line does not begin with {}", path, kHeader);
  }
  const std::size_t columns = FieldCount(line);
  std::vector<Row> rows;
  while ((read = ReadLine(in, line)) == LineRead::kLine) {
    const std::size_t number = rows.size() + 2;
    const std::string fieldProblem = FieldCountProblem(line, columns);
    if (!fieldProblem.empty()) {
      return AtLine(path, number, fieldProblem);
    }
    const std::optional<Row> row = ReadRow(line);
    if (!row) {
      return fmt::format("{}, line {}: not {} numbers: {}", path, rows.size() + 2, columns,
                         line.substr(0, 80));
    }
    if (!rows.empty() && std::fabs(row->simdt - rows.front().simdt) > 1e-9) {
      return fmt::format("{}, line {}: a step of {} s among steps of {} s", path, rows.size() + 2,
                         Plain(row->simdt), Plain(rows.front().simdt));
    }
    const std::string timeProblem = rows.empty() ? "" : TimeProblem(rows.back(), *row);
    if (!timeProblem.empty()) {
      return AtLine(path, number, timeProblem);
    }
    rows.push_back(*row);
  }
  if (read == LineRead::kTooLong) {
    return TooLongProblem(path, rows.size() + 2);
  }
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
    if (row.simt > kKickTime - h / 2) {
      thrusters = thrusters || row.group5 != 0.0 || row.group6 != 0.0;
      rudder = rudder || row.rudder != 0.0;
      watch.Take(row.simt - kKickTime, row.slip);
    }
  }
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
