// The pilot's guide tells up to which step length, and so which time acceleration at a few
// frame rates and from which frame rate at 1×, each mode still settles the slip of the real
// vessels in the conditions of their recorded flights. The rig's flights, with the rudder at its
// default rate, must bear out every row.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fitted_flights.h"
#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "numbers.h"
#include "xml_nodes.h"

namespace {

struct AccelerationRow {
  std::string vessel;  // deltaglider-cruise, deltaglider-slow or atlantis-glide
  std::string mode;    // in the guide's words
  // s, the longest step at which the mode settles; 0 for a mode that flies as another.
  double step;
  // The mode it flies as, in the guide's words, for a vessel without its actuators.
  std::string as;
  std::string lowestFrameRate;             // the cell of the frame rate from which it settles
  std::vector<std::string> accelerations;  // one cell for each frame rate
};

struct AccelerationTable {
  std::vector<double> frameRates;
  std::vector<AccelerationRow> rows;
};

using flytest::Attribute;
using flytest::Select;
using flytest::Text;

// The text with each run of white space, a line end among it, as one space.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!space || (!line.empty() && line.back() != ' ')) {
      line += space ? ' ' : c;
    }
  }
  return line;
}

// The rows with a mode and a step length, and the header cells with a frame rate.
AccelerationTable ReadGuide() {
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> guide(
      htmlReadFile(YAWKEEP_GUIDE, "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR), xmlFreeDoc);
  AccelerationTable table;
  if (!guide) {
    return table;
  }
  for (xmlNodePtr header : Select(guide.get(), "//th[@data-frames]")) {
    table.frameRates.push_back(std::stod(Attribute(header, "data-frames")));
  }
  for (xmlNodePtr row : Select(guide.get(), "//tr[@data-mode]")) {
    const std::string step = Attribute(row, "data-step");
    AccelerationRow read{Attribute(row, "data-flight"),
                         Attribute(row, "data-mode"),
                         step.empty() ? 0.0 : std::stod(step),
                         Attribute(row, "data-as"),
                         "",
                         {}};
    const std::vector<xmlNodePtr> cells = Select(guide.get(), "td", row);
    if (read.as.empty() && cells.size() > table.frameRates.size()) {
      const std::size_t first = cells.size() - table.frameRates.size();
      read.lowestFrameRate = OneLine(Text(cells[first - 1]));
      for (std::size_t i = first; i < cells.size(); ++i) {
        read.accelerations.push_back(Text(cells[i]));
      }
    }
    table.rows.push_back(read);
  }
  return table;
}

const fly::FlightResult* Settling(const std::vector<fly::FlightResult>& flights,
                                  const std::string& mode) {
  for (const fly::FlightResult& flight : flights) {
    if (fly::ModeWords(flight.mode) == mode) {
      return &flight;
    }
  }
  return nullptr;
}

TEST(GuideTest, HasARowForEveryDampingModeOfEachVessel) {
  const AccelerationTable table = ReadGuide();
  EXPECT_EQ(table.frameRates, (std::vector<double>{20, 30, 60}));
  std::vector<std::string> rows;
  for (const AccelerationRow& row : table.rows) {
    rows.push_back(row.vessel + ": " + row.mode);
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "atlantis-glide: RCS", "atlantis-glide: rudder and RCS",
                      "atlantis-glide: rudder only", "deltaglider-cruise: RCS",
                      "deltaglider-cruise: rudder and RCS", "deltaglider-cruise: rudder only",
                      "deltaglider-slow: RCS", "deltaglider-slow: rudder and RCS",
                      "deltaglider-slow: rudder only"}));
}

// Time acceleration is the step length times the frame rate, to three digits, and at 1× the
// step is a frame: the lowest frame rate is one over the step.
TEST(GuideTest, AccelerationsAreTheStepTimesTheFrameRate) {
  const AccelerationTable table = ReadGuide();
  for (const AccelerationRow& row : table.rows) {
    SCOPED_TRACE(row.vessel + ": " + row.mode);
    if (!row.as.empty()) {
      continue;
    }
    EXPECT_EQ(row.lowestFrameRate, fmt::format("{:.3g} frames a second", 1.0 / row.step));
    ASSERT_EQ(row.accelerations.size(), table.frameRates.size());
    for (std::size_t i = 0; i < table.frameRates.size(); ++i) {
      EXPECT_EQ(row.accelerations[i], fmt::format("{:.3g}×", row.step * table.frameRates[i]));
    }
  }
}

// The vessel through the condition of its recorded flight, as --flight flies it.
fly::FlightSettings VesselFlight(const std::string& vessel, double stepLength) {
  std::optional<fly::FlightSettings> settings = fly::FittedFlight(vessel);
  if (!settings) {
    throw std::invalid_argument("no recorded flight " + vessel);
  }
  settings->stepLength = stepLength;
  return *settings;
}

bool Settles(const fly::FlightResult& flight) { return flight.recorded.Settles(); }

// A mode that flies as another, for a vessel without its actuators, flies the same slip step by
// step, and uses no thrust.
TEST(GuideTest, AModeWithoutItsActuatorsFliesAsTheOther) {
  const hostsim::ScratchDirectory scratch;
  for (const AccelerationRow& row : ReadGuide().rows) {
    if (row.as.empty()) {
      continue;
    }
    SCOPED_TRACE(row.vessel + ": " + row.mode);
    const fly::FlightSettings settings = VesselFlight(row.vessel, 0.02);
    // RCS flies as no mode chosen at all: the chord pressed on to off passes the rudder modes.
    std::vector<fly::FlightResult> flights = fly::FlyEveryMode(settings);
    flights.push_back(fly::Fly(settings, Unset));
    const fly::FlightResult* flown = Settling(flights, row.mode);
    const fly::FlightResult* as = Settling(flights, row.as);
    ASSERT_NE(flown, nullptr);
    ASSERT_NE(as, nullptr);
    EXPECT_EQ(flown->thrusterUse, 0.0);
    EXPECT_EQ(flown->recorded.peakSlip, as->recorded.peakSlip);
    EXPECT_EQ(flown->recorded.settleTime, as->recorded.settleTime);
  }
}

// At the guide's step the mode settles the slip; at the sweep's next longer step it no longer
// does, so the limit is the last step at which it still helps.
TEST(GuideTest, EachModeSettlesUpToItsStepAndNotAtTheNextSweptOne) {
  const std::vector<double>& lengths = fly::SweepStepLengths();
  const hostsim::ScratchDirectory scratch;
  for (const AccelerationRow& row : ReadGuide().rows) {
    SCOPED_TRACE(row.vessel + ": " + row.mode);
    if (!row.as.empty()) {
      continue;
    }
    // The guide gives a step of 1/15 s as 0.0666667 s.
    const auto at = std::find_if(lengths.begin(), lengths.end(), [&row](double length) {
      return std::fabs(length - row.step) < 1e-6;
    });
    ASSERT_NE(at, lengths.end()) << "not a step length of the sweep: " << row.step;
    ASSERT_NE(at + 1, lengths.end());
    const fly::FlightSettings settings = VesselFlight(row.vessel, *at);
    const std::vector<fly::FlightResult> limit = fly::FlyEveryMode(settings);
    const fly::FlightSettings longer = VesselFlight(row.vessel, *(at + 1));
    const std::vector<fly::FlightResult> beyond = fly::FlyEveryMode(longer);

    const fly::FlightResult* atLimit = Settling(limit, row.mode);
    ASSERT_NE(atLimit, nullptr);
    ASSERT_TRUE(Settles(*atLimit));
    EXPECT_FALSE(Settles(*Settling(beyond, row.mode))) << "at " << *(at + 1) << " s";
  }
}

}  // namespace
