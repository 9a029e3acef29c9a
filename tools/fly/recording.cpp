#include "recording.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

struct Row {
  double simt;
  double simdt;
  double slip;  // rad
  double rudder;
  double group5;
  double group6;
  std::optional<double> dynamicPressure;  // Pa
  std::optional<double> airspeed;         // m/s
};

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
  return Row{column(0), column(1), column(2) * M_PI / 180.0,          column(4),
             column(5), column(6), optional(columns.dynamicPressure), optional(columns.airspeed)};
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

// The condition of the recording's rows; the DeltaGlider's cruise, or the vessel's own, where
// they have none.
ConditionSchedule RowsCondition(const Airframe& airframe, std::vector<TimedCondition> rows) {
  if (!rows.empty()) {
    return ConditionSchedule(std::move(rows));
  }
  return &airframe == &DeltaGlider() ? RecordedCruise() : ConditionSchedule(airframe.condition);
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

const Airframe& VesselOfFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  return folder.filename() == "atlantis-glide" ? Atlantis() : DeltaGlider();
}

std::string ReadRecording(const std::string& path, Recording& recording) {
  std::ifstream in(path);
  if (!in) {
    return fmt::format("cannot read the recording {}", path);
  }
  std::string line;
  std::optional<Columns> columns;
  if (!std::getline(in, line) || !(columns = ReadHeader(line))) {
    return fmt::format("{} is no recording: its first line does not start with {}", path, kHeader);
  }
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    const std::optional<Row> row = ReadRow(line, *columns);
    if (!row) {
      return fmt::format("{}, line {}: not {} numbers: {}", path, rows.size() + 2, columns->count,
                         line.substr(0, 80));
    }
    if (!rows.empty() && std::fabs(row->simdt - rows.front().simdt) > 1e-9) {
      return fmt::format("{}, line {}: a step of {} s among steps of {} s", path, rows.size() + 2,
                         Plain(row->simdt), Plain(rows.front().simdt));
    }
    rows.push_back(*row);
  }
  if (in.bad()) {
    return fmt::format("cannot read the recording {}", path);
  }
  if (rows.empty() || !(rows.front().simdt > 0.0) ||
      rows.back().simt + rows.back().simdt <= kKickTime + rows.front().simdt) {
    return fmt::format("{}: the recording ends before the kick at {} s", path, Plain(kKickTime));
  }

  const Airframe& airframe = VesselOfFolder(path);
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
          {row.simt, {*row.dynamicPressure, row.airspeed.value_or(airframe.condition.airspeed)}});
    }
  }
  recording = Recording{ModeOfFileName(path).value_or(DrivenMode(thrusters, rudder)),
                        &airframe,
                        h,
                        end - kKickTime,
                        static_cast<long>(rows.size()),
                        watch.Judgement(),
                        RowsCondition(airframe, std::move(conditions))};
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
      Degrees(recorded.peakSlip), Degrees(flown.peakSlip), SettleFigure(recorded.settleTime),
      SettleFigure(flown.settleTime), SwingFigure(recorded), SwingFigure(flown), Verdict(recorded),
      Verdict(flown));
}

}  // namespace fly
