#include "recording.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "numbers.h"
#include "tables.h"

namespace fly {
namespace {

// The columns that every recording has, in this order, before any others.
constexpr const char* kColumnNames[] = {"simt",   "simdt",  "slip_deg", "yaw_rate_dps",
                                        "rudder", "group5", "group6"};
constexpr const char* kHeader = "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6";
constexpr std::size_t kColumns = std::size(kColumnNames);
constexpr const char* kDynamicPressure = "dynp_pa";
constexpr const char* kAirspeed = "airspeed_mps";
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
  double slip;     // rad
  double yawRate;  // rad/s
  double rudder;
  double group5;
  double group6;
  std::optional<double> dynamicPressure;  // Pa
  std::optional<double> airspeed;         // m/s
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

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) {
    fields.push_back(field);
  }
  if (!line.empty() && line.back() == ',') {
    fields.emplace_back();
  }
  return fields;
}

// Where each column the rig reads stands in the recording's header.
struct Columns {
  std::size_t count = 0;
  std::size_t index[kColumns] = {};
  std::optional<std::size_t> dynamicPressure;
  std::optional<std::size_t> airspeed;
};

// The header's columns by name; none when the recordings' seven do not come first.
std::optional<Columns> ReadHeader(const std::string& line) {
  const std::vector<std::string> names = Split(line);
  Columns columns;
  columns.count = names.size();
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (i >= names.size() || names[i] != kColumnNames[i]) {
      return std::nullopt;
    }
    columns.index[i] = i;
  }
  for (std::size_t i = kColumns; i < names.size(); ++i) {
    if (names[i] == kDynamicPressure) {
      columns.dynamicPressure = i;
    } else if (names[i] == kAirspeed) {
      columns.airspeed = i;
    }
  }
  return columns;
}

// The row's fields as numbers; none when a field is no finite number or one is missing or over.
std::optional<Row> ReadRow(const std::string& line, const Columns& columns) {
  std::vector<double> fields;
  for (const std::string& field : Split(line)) {
    const std::optional<double> value = ReadNumber(field);
    if (!value) {
      return std::nullopt;
    }
    fields.push_back(*value);
  }
  if (fields.size() != columns.count) {
    return std::nullopt;
  }
  const auto column = [&](std::size_t name) { return fields[columns.index[name]]; };
  const auto optional = [&](const std::optional<std::size_t>& at) {
    return at ? std::optional<double>(fields[*at]) : std::nullopt;
  };
  return Row{
      column(0), column(1), column(2) * M_PI / 180.0,          column(3) * M_PI / 180.0,  column(4),
      column(5), column(6), optional(columns.dynamicPressure), optional(columns.airspeed)};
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

// The condition of the recording's rows; the DeltaGlider's cruise, or the vessel's own, where
// they have none.
ConditionSchedule RowsCondition(const Airframe* airframe, std::vector<TimedCondition> rows) {
  if (!rows.empty()) {
    return ConditionSchedule(std::move(rows));
  }
  if (!airframe) {
    return ConditionSchedule();
  }
  return airframe == &DeltaGlider() ? RecordedCruise() : ConditionSchedule(airframe->condition);
}

// The row of the kick's step: the first whose step starts at or after kKickTime (a row's time is
// its step's end); none in a flight that ends before it.
const Row* KickRow(const std::vector<Row>& rows) {
  const auto kick = std::find_if(rows.begin(), rows.end(), [](const Row& row) {
    return row.simt - row.simdt >= kKickTime - kTimeTolerance * row.simdt;
  });
  return kick != rows.end() ? &*kick : nullptr;
}

// Whether the yaw rate rises by the kick in its step. A first row has nothing to rise from.
bool Kicked(const std::vector<Row>& rows, const Row& kick) {
  return &kick != &rows.front() && kick.yawRate - (&kick - 1)->yawRate >= kLeastKickRise;
}

// A UTF-8 byte-order mark, which some editors and spreadsheets put before a file's first line.
constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

void DropByteOrderMark(std::string& line) {
  if (line.rfind(kByteOrderMark, 0) == 0) {
    line.erase(0, std::size(kByteOrderMark) - 1);
  }
}

}  // namespace

std::optional<DamperMode> ModeOfFileName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t step = name.rfind("-step");
  if (step == std::string::npos) {
    return std::nullopt;
  }
  const std::string before = name.substr(0, step);
  // The longer names first: rudder-and-rcs ends in rcs.
  for (const auto& [word, mode] :
       {std::pair{"rudder-and-rcs", RudderAndRcs}, std::pair{"rudder-only", RudderOnly},
        std::pair{"rcs", Rcs}, std::pair{"none", Unset}, std::pair{"off", Off}}) {
    const std::string text = word;
    if (before.size() >= text.size() &&
        before.compare(before.size() - text.size(), text.size(), text) == 0 &&
        (before.size() == text.size() || before[before.size() - text.size() - 1] == '-')) {
      return mode;
    }
  }
  return std::nullopt;
}

const Airframe* VesselOfFolder(const std::string& path) {
  const std::string folder = std::filesystem::absolute(path).parent_path().filename().string();
  if (folder == "atlantis-glide") {
    return &Atlantis();
  }
  return folder == "deltaglider-cruise" || folder == "deltaglider-slow" ? &DeltaGlider() : nullptr;
}

const Airframe* VesselOfRecording(const std::string& path, bool sevenColumnsAlone) {
  const Airframe* vessel = VesselOfFolder(path);
  return vessel || !sevenColumnsAlone ? vessel : &DeltaGlider();
}

std::string ReadRecording(const std::string& path, Recording& recording, const Airframe* vessel) {
  std::ifstream in(path);
  if (!in) {
    return fmt::format("cannot read the recording {}", path);
  }
  std::string line;
  LineRead read = ReadLine(in, line);
  if (read == LineRead::kTooLong) {
    return TooLongProblem(path, 1);
  }
  DropByteOrderMark(line);
  std::optional<Columns> columns;
  if (read == LineRead::kEnd || !(columns = ReadHeader(line))) {
    return fmt::format("{} is no recording: its first line does not begin with {}", path, kHeader);
  }
  std::vector<Row> rows;
  while ((read = ReadLine(in, line)) == LineRead::kLine) {
    const std::size_t number = rows.size() + 2;
    const std::string fieldProblem = FieldCountProblem(line, columns->count);
    if (!fieldProblem.empty()) {
      return AtLine(path, number, fieldProblem);
    }
    const std::optional<Row> row = ReadRow(line, *columns);
    if (!row) {
      return AtLine(path, number,
                    fmt::format("not {} numbers: {}", columns->count, line.substr(0, 80)));
    }
    if (!rows.empty() && std::fabs(row->simdt - rows.front().simdt) > 1e-9) {
      return AtLine(path, number,
                    fmt::format("a step of {} s among steps of {} s", Plain(row->simdt),
                                Plain(rows.front().simdt)));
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
  const Row* kick = rows.empty() || !(rows.front().simdt > 0.0) ? nullptr : KickRow(rows);
  if (!kick) {
    return fmt::format("{}: the recording ends before the kick at {} s", path, Plain(kKickTime));
  }

  const Airframe* named = VesselOfRecording(path, columns->count == kColumns);
  // Where a recording has no airspeed, its own vessel's is the one it flew.
  const Airframe* airframe = named ? named : vessel;
  const double h = rows.front().simdt;
  const double end = rows.back().simt + h;
  bool thrusters = false;
  bool rudder = false;
  RecordedWatch watch(end - kKickTime, h);
  std::vector<TimedCondition> conditions;
  // The pilot's presses pass through the modes before the one flown: what the module drives is
  // told by the rows from the kick on.
  for (const Row& row : rows) {
    if (row.simt > kKickTime - h / 2) {
      thrusters = thrusters || row.group5 != 0.0 || row.group6 != 0.0;
      rudder = rudder || row.rudder != 0.0;
      watch.Take(row.simt - kKickTime, row.slip);
    }
    if (row.dynamicPressure) {
      conditions.push_back(
          {row.simt,
           {*row.dynamicPressure,
            row.airspeed.value_or(airframe ? airframe->condition.airspeed : 0.0)}});
    }
  }
  recording = Recording{ModeOfFileName(path).value_or(DrivenMode(thrusters, rudder)),
                        vessel ? vessel : named,
                        Kicked(rows, *kick),
                        h,
                        end - kKickTime,
                        static_cast<long>(rows.size()),
                        watch.Judgement(),
                        RowsCondition(airframe, std::move(conditions)),
                        {}};
  recording.steps.reserve(rows.size());
  for (const Row& row : rows) {
    recording.steps.push_back({row.simt, row.simdt, row.slip, row.rudder, row.group5, row.group6});
  }
  return "";
}

std::string UnflownProblem(const Recording& recording) {
  if (!recording.airframe) {
    return "the rig has no vessel for this recording, which is not in a folder deltaglider-cruise, "
           "deltaglider-slow or atlantis-glide: give --vessel deltaglider or --vessel atlantis to "
           "fly it as one of those";
  }
  if (!recording.kicked) {
    return fmt::format(
        "no kick in this recording: its yaw rate does not rise in the first step from {} s, "
        "where the rig kicks",
        Plain(kKickTime));
  }
  return "";
}

FlightSettings RecordedFlight(const Recording& recording, FlightSettings flight,
                              bool keepCondition) {
  flight.stepLength = recording.stepLength;
  flight.flightTime = recording.flightTime;
  if (!keepCondition) {
    flight.conditions = recording.conditions;
  }
  return flight;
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
      Degrees(recorded.peakSlip), Degrees(flown.peakSlip), SettleFigure(recorded),
      SettleFigure(flown), SwingFigure(recorded), SwingFigure(flown), Verdict(recorded),
      Verdict(flown));
}

}  // namespace fly
