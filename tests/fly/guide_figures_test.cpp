// Every figure of the pilot's guide carries where it comes from in its element's attributes, and
// these tests hold the figure as printed to that source: a figure of the rig's flights
// (data-flight) to what the rig flies now, a figure of a flight in the simulator's own core
// (data-recording) to that recording, a step of time acceleration (data-acceleration) to the
// time acceleration over the frame rate. A figure matches when its source's value, rounded to
// the digits printed, is the printed number: "0.28°" holds 0.275 to 0.285, "about 3 s" 2.5 to
// 3.5. So a number changed in the text alone, or a flight that flies differently after a change
// of the rig, fails here, with the command that gives the figure.
//
// The attributes: data-quantity, the figure (settle-time, peak-slip, swing, thrust, airspeed, at
// the kick of a rig's flight and at the start of a recording's; lowest-frame-rate of a rig's
// flight, heading-off of a recording's), or data-verdict (settles, keeps swinging,
// diverges) for words that give a verdict; data-mode, the modes flown, separated by commas, each
// of which must match unless data-of="most" asks that the largest does; data-over, a mode whose
// figure the first's is a ratio of. Of a rig's flight: data-flight, a flight that --flight names
// or the vessel that --vessel names at its default condition or at data-dynamic-pressure;
// data-step and data-rudder-delay as the options. Of recordings: data-recording, files in the
// recordings' folder, separated by commas; data-from and data-until, the rows' times of the part
// of the flight looked at (data-from the kick's, for a settling time).
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fitted_flights.h"
#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "settling_limits.h"
#include "xml_nodes.h"

namespace {

using flytest::Select;
using flytest::Text;

constexpr double kDegree = M_PI / 180.0;

flytest::XmlDocument ReadGuidePage() {
  return flytest::XmlDocument(
      htmlReadFile(YAWKEEP_GUIDE, "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR), xmlFreeDoc);
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');) {
    items.push_back(item);
  }
  return items;
}

// The text with each run of white space as one space.
std::string OneLine(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The attribute's value, whose line ends in the source are spaces.
std::string Attribute(xmlNodePtr element, const char* name) {
  return OneLine(flytest::Attribute(element, name));
}

// The first number in the text as printed, and half a unit of its last digit.
struct Printed {
  double value;
  double halfUnit;
};

std::optional<Printed> PrintedNumber(const std::string& text) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("[0-9]+(\\.([0-9]+))?"))) {
    return std::nullopt;
  }
  const int decimals = static_cast<int>(match[2].length());
  return Printed{std::stod(match[0]), 0.5 * std::pow(10.0, -decimals)};
}

// Whether the value rounds to the printed number.
bool Matches(const Printed& printed, double value) {
  return std::fabs(value - printed.value) <= printed.halfUnit + 1e-9;
}

// What the element says and where it comes from, for the failure messages.
std::string Described(xmlNodePtr element) {
  std::string described = "\"" + OneLine(Text(element)) + "\"";
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    described += fmt::format(" {}=\"{}\"", reinterpret_cast<const char*>(attribute->name),
                             Attribute(element, reinterpret_cast<const char*>(attribute->name)));
  }
  return described;
}

// The text of the paragraph that holds the element; none for one in a table's cell, whose
// table says where its figures come from.
std::optional<std::string> Paragraph(xmlNodePtr element) {
  for (xmlNodePtr around = element->parent; around && around->name; around = around->parent) {
    const std::string name = reinterpret_cast<const char*>(around->name);
    if (name == "td" || name == "th") {
      return std::nullopt;
    }
    if (name == "p") {
      return OneLine(Text(around));
    }
  }
  return std::nullopt;
}

// ---- The rig's flights ----------------------------------------------------------------------

// The flight the attributes name, and the command that flies it.
struct RigFlight {
  fly::FlightSettings settings;
  std::string command;
};

std::optional<RigFlight> RigFlightOf(xmlNodePtr element) {
  const std::string name = Attribute(element, "data-flight");
  std::optional<fly::FlightSettings> settings = fly::FittedFlight(name);
  std::string command = "yawkeep-fly --flight " + name;
  if (!settings) {
    const fly::Airframe* airframe = name == "deltaglider" ? &fly::DeltaGlider()
                                    : name == "atlantis"  ? &fly::Atlantis()
                                                          : nullptr;
    if (!airframe) {
      return std::nullopt;
    }
    fly::Condition condition = airframe->condition;
    command = "yawkeep-fly --vessel " + name;
    const std::string pressure = Attribute(element, "data-dynamic-pressure");
    if (!pressure.empty()) {
      condition.dynamicPressure = std::stod(pressure);
      command += " --dynamic-pressure " + pressure;
    }
    settings = fly::AirframeFlight(*airframe, condition);
  }
  for (const auto& [attribute, option, value] :
       {std::tuple{"data-step", "--step", &settings->stepLength},
        std::tuple{"data-rudder-delay", "--rudder-delay", &settings->rudderDelay}}) {
    const std::string given = Attribute(element, attribute);
    if (!given.empty()) {
      *value = std::stod(given);
      command += fmt::format(" {} {}", option, given);
    }
  }
  return RigFlight{*settings, command};
}

// Every flight flown once, by its command, whichever figures ask for it.
const std::vector<fly::FlightResult>& Flown(const RigFlight& flight) {
  static std::map<std::string, std::vector<fly::FlightResult>> flown;
  auto it = flown.find(flight.command);
  if (it == flown.end()) {
    const hostsim::ScratchDirectory scratch;
    it = flown.emplace(flight.command, fly::FlyEveryMode(flight.settings)).first;
  }
  return it->second;
}

const std::vector<fly::SweepRow>& Swept(const RigFlight& flight) {
  static std::map<std::string, std::vector<fly::SweepRow>> swept;
  auto it = swept.find(flight.command);
  if (it == swept.end()) {
    const hostsim::ScratchDirectory scratch;
    it = swept.emplace(flight.command, fly::Sweep(flight.settings)).first;
  }
  return it->second;
}

const fly::FlightResult* FlightInMode(const std::vector<fly::FlightResult>& flights,
                                      const std::string& mode) {
  const auto it = std::find_if(
      flights.begin(), flights.end(),
      [&mode](const fly::FlightResult& flight) { return fly::ModeWords(flight.mode) == mode; });
  return it != flights.end() ? &*it : nullptr;
}

// The rig's figure of the mode, in the guide's units: s, degrees, level·s, frames a second.
std::optional<double> RigFigure(const RigFlight& flight, const std::string& mode,
                                const std::string& quantity) {
  const fly::FlightResult* flown = FlightInMode(Flown(flight), mode);
  if (!flown) {
    return std::nullopt;
  }
  const fly::RecordedJudgement& judged = flown->recorded;
  if (quantity == "settle-time") {
    return judged.Settles() ? judged.settleTime : std::nullopt;
  }
  if (quantity == "peak-slip") {
    return std::fabs(judged.peakSlip) / kDegree;
  }
  if (quantity == "swing") {
    return judged.swing / kDegree;
  }
  if (quantity == "thrust") {
    return flown->thrusterUse;
  }
  if (quantity == "airspeed") {
    return flight.settings.conditions.At(fly::kKickTime, flight.settings.stepLength).airspeed;
  }
  if (quantity == "lowest-frame-rate") {
    const std::optional<double> longest =
        fly::LongestSettlingStep(Swept(flight), flown->mode, true);
    return longest ? std::optional<double>(1.0 / *longest) : std::nullopt;
  }
  return std::nullopt;
}

std::string RigVerdict(const fly::RecordedJudgement& judged) {
  if (judged.divergedAt) {
    return "diverges";
  }
  return judged.Settles() ? "settles" : "keeps swinging";
}

// ---- The recordings -------------------------------------------------------------------------

// The folder of the recordings of the simulator's core: YAWKEEP_RECORDINGS, else beside the
// checkout; none when it is not there.
std::optional<std::filesystem::path> RecordingsFolder() {
  const char* named = std::getenv("YAWKEEP_RECORDINGS");
  const std::filesystem::path folder =
      named && *named ? std::filesystem::path(named)
                      : std::filesystem::path(YAWKEEP_SOURCE_DIR) / ".." / "shared" / "realcore";
  if (!std::filesystem::is_directory(folder)) {
    return std::nullopt;
  }
  return folder;
}

// A recording's columns by name.
using Columns = std::map<std::string, std::vector<double>>;

const Columns& RecordingColumns(const std::filesystem::path& path) {
  static std::map<std::string, Columns> read;
  auto it = read.find(path.string());
  if (it != read.end()) {
    return it->second;
  }
  Columns columns;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> names = Split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line);
    for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
      columns[names[i]].push_back(std::stod(fields[i]));
    }
  }
  return read.emplace(path.string(), std::move(columns)).first->second;
}

constexpr double kRecordedKick = 4.0;  // s, when the recordings' flights are kicked

// The recording's figure over the rows from..until, in the guide's units.
std::optional<double> RecordingFigure(const Columns& columns, const std::string& quantity,
                                      double from, double until) {
  const std::vector<double>& time = columns.at("simt");
  const std::vector<double>& slip = columns.at("slip_deg");
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < time.size(); ++i) {
    if (time[i] >= from - 1e-9 && time[i] <= until + 1e-9) {
      rows.push_back(i);
    }
  }
  if (rows.empty()) {
    return std::nullopt;
  }
  if (quantity == "peak-slip") {
    double peak = 0.0;
    for (std::size_t i : rows) {
      peak = std::max(peak, std::fabs(slip[i]));
    }
    return peak;
  }
  if (quantity == "airspeed" && columns.count("airspeed_mps") > 0) {
    return columns.at("airspeed_mps")[rows.front()];
  }
  if (quantity == "thrust") {
    double use = 0.0;
    for (std::size_t i : rows) {
      use += (columns.at("group5")[i] + columns.at("group6")[i]) * columns.at("simdt")[i];
    }
    return use;
  }
  if (quantity == "heading-off" && columns.count("heading_deg") > 0) {
    const std::vector<double>& heading = columns.at("heading_deg");
    double off = 0.0;
    for (std::size_t i : rows) {
      off = std::max(off, std::fabs(std::remainder(heading[i] - heading[rows.front()], 360.0)));
    }
    return off;
  }
  if (quantity == "settle-time") {
    // The first row after which every row is inside 0.1°, from the start of the part looked at.
    std::optional<std::size_t> lastOutside;
    for (std::size_t i : rows) {
      if (std::fabs(slip[i]) >= fly::kRecordedBand / kDegree) {
        lastOutside = i;
      }
    }
    if (!lastOutside) {
      return time[rows.front()] - from;
    }
    if (*lastOutside == rows.back()) {
      return std::nullopt;
    }
    return time[*lastOutside + 1] - from;
  }
  if (quantity == "swing") {
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (std::size_t i : rows) {
      if (time[i] >= time[rows.back()] - fly::kSwingWindow) {
        lowest = std::min(lowest, slip[i]);
        highest = std::max(highest, slip[i]);
      }
    }
    return highest - lowest;
  }
  return std::nullopt;
}

// As the recordings are judged: a flight that ends less than 30 s after the kick by its settling
// time alone, any other by its swing over the last 20 s.
std::string RecordingVerdict(const Columns& columns) {
  const double end = columns.at("simt").back();
  if (end - kRecordedKick < fly::kShortestSwingJudged) {
    return RecordingFigure(columns, "settle-time", kRecordedKick, end) ? "settles"
                                                                       : "keeps swinging";
  }
  const std::optional<double> swing = RecordingFigure(columns, "swing", kRecordedKick, end);
  return swing && *swing <= fly::kSwingLimit / kDegree ? "settles" : "keeps swinging";
}

double TimeAttribute(xmlNodePtr element, const char* name, double otherwise) {
  const std::string given = Attribute(element, name);
  return given.empty() ? otherwise : std::stod(given);
}

// ---- The checks -----------------------------------------------------------------------------

// Each source's figures in turn: the values to match, each with where it comes from.
struct Sourced {
  std::optional<double> value;
  std::string source;
};

void ExpectFigure(xmlNodePtr element, const std::vector<Sourced>& figures) {
  const std::optional<Printed> printed = PrintedNumber(Text(element));
  ASSERT_TRUE(printed) << "no number in " << Described(element);
  ASSERT_FALSE(figures.empty()) << Described(element);
  std::optional<double> most;
  for (const Sourced& figure : figures) {
    ASSERT_TRUE(figure.value) << "no such figure: " << figure.source;
    most = std::max(most.value_or(-INFINITY), *figure.value);
    if (Attribute(element, "data-of") != "most") {
      EXPECT_TRUE(Matches(*printed, *figure.value))
          << "the guide prints " << printed->value << " where " << figure.source << " gives "
          << *figure.value;
    }
  }
  if (Attribute(element, "data-of") == "most") {
    EXPECT_TRUE(Matches(*printed, *most))
        << "the guide prints " << printed->value << " where the largest is " << *most;
  }
}

TEST(GuideTest, FiguresOfTheRigAreWhatItFlies) {
  const flytest::XmlDocument guide = ReadGuidePage();
  ASSERT_TRUE(guide);
  const std::vector<xmlNodePtr> figures =
      Select(guide.get(), "//*[@data-flight and not(self::tr)]");
  ASSERT_FALSE(figures.empty());
  for (xmlNodePtr element : figures) {
    SCOPED_TRACE(Described(element));
    const std::optional<RigFlight> flight = RigFlightOf(element);
    ASSERT_TRUE(flight) << "no flight of the rig's";
    const std::optional<std::string> paragraph = Paragraph(element);
    EXPECT_TRUE(!paragraph || paragraph->find("rig") != std::string::npos)
        << "the text around a figure of the rig's must say it is the rig's";
    const std::vector<std::string> modes = Split(Attribute(element, "data-mode"));
    ASSERT_FALSE(modes.empty());
    const std::string verdict = Attribute(element, "data-verdict");
    const std::string quantity = Attribute(element, "data-quantity");
    const std::string over = Attribute(element, "data-over");
    std::vector<Sourced> sourced;
    for (const std::string& mode : modes) {
      const std::string source = fmt::format("{}, {}", flight->command, mode);
      if (!verdict.empty()) {
        const fly::FlightResult* flown = FlightInMode(Flown(*flight), mode);
        ASSERT_NE(flown, nullptr) << source;
        EXPECT_EQ(RigVerdict(flown->recorded), verdict) << source;
        continue;
      }
      std::optional<double> value = RigFigure(*flight, mode, quantity);
      if (!over.empty()) {
        const std::optional<double> reference = RigFigure(*flight, over, quantity);
        value = value && reference && *reference > 0.0 ? std::optional<double>(*value / *reference)
                                                       : std::nullopt;
      }
      sourced.push_back({value, fmt::format("{} ({} {}{})", source, quantity,
                                            over.empty() ? "" : "over ", over)});
    }
    if (verdict.empty()) {
      ExpectFigure(element, sourced);
    }
  }
}

TEST(GuideTest, FiguresOfTheCoreAreThoseOfItsRecordings) {
  const flytest::XmlDocument guide = ReadGuidePage();
  ASSERT_TRUE(guide);
  const std::vector<xmlNodePtr> figures = Select(guide.get(), "//*[@data-recording]");
  ASSERT_FALSE(figures.empty());
  for (xmlNodePtr element : figures) {
    const std::optional<std::string> paragraph = Paragraph(element);
    EXPECT_TRUE(!paragraph || paragraph->find("core") != std::string::npos)
        << Described(element) << ": the text around a figure of a recording must say so";
  }
  const std::optional<std::filesystem::path> folder = RecordingsFolder();
  if (!folder) {
    GTEST_SKIP() << "no recordings of the simulator's core beside the checkout, and "
                    "YAWKEEP_RECORDINGS names none";
  }
  for (xmlNodePtr element : figures) {
    SCOPED_TRACE(Described(element));
    const std::string verdict = Attribute(element, "data-verdict");
    const std::string quantity = Attribute(element, "data-quantity");
    std::vector<Sourced> sourced;
    for (const std::string& file : Split(Attribute(element, "data-recording"))) {
      const std::filesystem::path path = *folder / file;
      ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "no recording " << path;
      const Columns& columns = RecordingColumns(path);
      ASSERT_GT(columns.count("simt"), 0u) << path;
      if (!verdict.empty()) {
        EXPECT_EQ(RecordingVerdict(columns), verdict) << path;
        continue;
      }
      const double from = TimeAttribute(element, "data-from", 0.0);
      const double until = TimeAttribute(element, "data-until", INFINITY);
      sourced.push_back({RecordingFigure(columns, quantity, from, until),
                         fmt::format("{} ({})", file, quantity)});
    }
    if (verdict.empty()) {
      ExpectFigure(element, sourced);
    }
  }
}

// "10× at 60 frames a second makes steps of 0.17 s".
TEST(GuideTest, StepsAreTheTimeAccelerationOverTheFrameRate) {
  const flytest::XmlDocument guide = ReadGuidePage();
  ASSERT_TRUE(guide);
  const std::vector<xmlNodePtr> steps = Select(guide.get(), "//*[@data-acceleration]");
  ASSERT_FALSE(steps.empty());
  for (xmlNodePtr element : steps) {
    SCOPED_TRACE(Described(element));
    const double acceleration = std::stod(Attribute(element, "data-acceleration"));
    const double frames = std::stod(Attribute(element, "data-frames"));
    ExpectFigure(element, {{acceleration / frames, "the step"}});
  }
}

// Each row of the table of time acceleration is what a sweep of its recorded flight prints,
// `yawkeep-fly --flight FLIGHT --sweep`: the longest step up to which the mode settles at every
// step, and the cells that give it.
TEST(GuideTest, TableIsTheSweepOfEachRecordedFlight) {
  const flytest::XmlDocument guide = ReadGuidePage();
  ASSERT_TRUE(guide);
  std::vector<double> frameRates;
  for (xmlNodePtr header : Select(guide.get(), "//th[@data-frames]")) {
    frameRates.push_back(std::stod(Attribute(header, "data-frames")));
  }
  EXPECT_EQ(frameRates, fly::LimitFrameRates());
  const std::vector<xmlNodePtr> rows = Select(guide.get(), "//tr[@data-flight and @data-step]");
  ASSERT_FALSE(rows.empty());
  for (xmlNodePtr row : rows) {
    SCOPED_TRACE(Described(row));
    const std::optional<RigFlight> flight = RigFlightOf(row);
    ASSERT_TRUE(flight);
    // The row's own step is the limit it gives, not a flight at that step.
    RigFlight swept = *flight;
    swept.command = "yawkeep-fly --flight " + Attribute(row, "data-flight") + " --sweep";
    swept.settings.stepLength = 1.0 / 60;
    const std::string mode = Attribute(row, "data-mode");
    const fly::FlightResult* flown = FlightInMode(Swept(swept).front().flights, mode);
    ASSERT_NE(flown, nullptr);
    const std::optional<double> longest = fly::LongestSettlingStep(Swept(swept), flown->mode, true);
    ASSERT_TRUE(longest) << swept.command << ": " << mode << " settles at no step";
    EXPECT_NEAR(std::stod(Attribute(row, "data-step")), *longest, 1e-6) << swept.command;
    std::vector<std::string> cells;
    const std::vector<xmlNodePtr> tds = Select(guide.get(), "td", row);
    for (std::size_t i = 2; i < tds.size(); ++i) {
      cells.push_back(OneLine(Text(tds[i])));
    }
    std::vector<std::string> expected = fly::SettlingLimitCells(*longest);
    // The guide's cells carry a no-break space between a figure and its unit.
    for (std::string& cell : cells) {
      cell = std::regex_replace(cell, std::regex("\xC2\xA0"), " ");
    }
    EXPECT_EQ(cells, expected) << swept.command;
  }
}

}  // namespace
