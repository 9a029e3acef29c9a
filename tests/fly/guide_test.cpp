// The pilot's guide tells up to which step length, and so which time acceleration at a few
// frame rates, each mode still settles the slip of the model vessel and of the DeltaGlider. The
// rig's flights, with the rudder at its default rate, must bear out every row.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "numbers.h"
#include "xml_nodes.h"

namespace {

struct AccelerationRow {
  std::string vessel;                      // model or deltaglider
  std::string mode;                        // in the guide's words
  double step;                             // s, the longest step at which the mode settles
  std::vector<std::string> accelerations;  // one cell for each frame rate
};

struct AccelerationTable {
  std::vector<double> frameRates;
  std::vector<AccelerationRow> rows;
};

using flytest::Attribute;
using flytest::Select;
using flytest::Text;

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
    AccelerationRow read{Attribute(row, "data-vessel"),
                         Attribute(row, "data-mode"),
                         std::stod(Attribute(row, "data-step")),
                         {}};
    const std::vector<xmlNodePtr> cells = Select(guide.get(), "td", row);
    const std::size_t first = cells.size() - std::min(cells.size(), table.frameRates.size());
    for (std::size_t i = first; i < cells.size(); ++i) {
      read.accelerations.push_back(Text(cells[i]));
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
  EXPECT_EQ(rows, (std::vector<std::string>{"deltaglider: RCS", "deltaglider: rudder and RCS",
                                            "deltaglider: rudder only", "model: RCS",
                                            "model: rudder and RCS", "model: rudder only"}));
}

// Time acceleration is the step length times the frame rate, to three digits.
TEST(GuideTest, AccelerationsAreTheStepTimesTheFrameRate) {
  const AccelerationTable table = ReadGuide();
  for (const AccelerationRow& row : table.rows) {
    SCOPED_TRACE(row.vessel + ": " + row.mode);
    ASSERT_EQ(row.accelerations.size(), table.frameRates.size());
    for (std::size_t i = 0; i < table.frameRates.size(); ++i) {
      EXPECT_EQ(row.accelerations[i], fmt::format("{:.3g}×", row.step * table.frameRates[i]));
    }
  }
}

fly::FlightSettings VesselFlight(const std::string& vessel, double stepLength) {
  fly::FlightSettings settings =
      vessel == "deltaglider" ? fly::DeltaGliderFlight() : fly::FlightSettings{};
  settings.stepLength = stepLength;
  return settings;
}

// Whether the flight settles: inside the model's band for good, or, for the DeltaGlider, as the
// recordings judge it.
bool Settles(const fly::FlightResult& flight, const fly::FlightSettings& settings) {
  return settings.recordedSchedule ? !flight.recorded.KeepsSwinging()
                                   : flight.settleTime.has_value();
}

// At the guide's step the mode settles the slip, on the model vessel faster than Off does; at
// the sweep's next longer step it no longer settles, so the limit is the last step at which it
// still helps.
TEST(GuideTest, EachModeSettlesUpToItsStepAndNotAtTheNextSweptOne) {
  const std::vector<double>& lengths = fly::SweepStepLengths();
  const hostsim::ScratchDirectory scratch;
  for (const AccelerationRow& row : ReadGuide().rows) {
    SCOPED_TRACE(row.vessel + ": " + row.mode);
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
    ASSERT_TRUE(Settles(*atLimit, settings));
    if (!settings.recordedSchedule) {
      EXPECT_LT(*atLimit->settleTime, *Settling(limit, "off")->settleTime);
    }
    EXPECT_FALSE(Settles(*Settling(beyond, row.mode), longer)) << "at " << *(at + 1) << " s";
  }
}

}  // namespace
