// The pilot's guide tells up to which step length, and so which time acceleration at a few
// frame rates, each mode still settles the slip. The rig's flights must bear out every row.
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
  std::string mode;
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
    AccelerationRow read{Attribute(row, "data-mode"), std::stod(Attribute(row, "data-step")), {}};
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
    if (fly::ModeName(flight.mode) == mode) {
      return &flight;
    }
  }
  return nullptr;
}

TEST(GuideTest, HasARowForEveryDampingMode) {
  const AccelerationTable table = ReadGuide();
  EXPECT_EQ(table.frameRates, (std::vector<double>{20, 30, 60}));
  std::vector<std::string> modes;
  for (const AccelerationRow& row : table.rows) {
    modes.push_back(row.mode);
  }
  std::sort(modes.begin(), modes.end());
  EXPECT_EQ(modes, (std::vector<std::string>{"Rcs", "RudderAndRcs", "RudderOnly"}));
}

// Time acceleration is the step length times the frame rate.
TEST(GuideTest, AccelerationsAreTheStepTimesTheFrameRate) {
  const AccelerationTable table = ReadGuide();
  for (const AccelerationRow& row : table.rows) {
    SCOPED_TRACE(row.mode);
    ASSERT_EQ(row.accelerations.size(), table.frameRates.size());
    for (std::size_t i = 0; i < table.frameRates.size(); ++i) {
      EXPECT_EQ(row.accelerations[i], fly::Plain(row.step * table.frameRates[i]) + "×");
    }
  }
}

// At the guide's step the mode settles the slip faster than Off does; at the sweep's next
// longer step it no longer settles, so the limit is the last step at which it still helps.
TEST(GuideTest, EachModeSettlesUpToItsStepAndNotAtTheNextSweptOne) {
  const std::vector<double>& lengths = fly::SweepStepLengths();
  const hostsim::ScratchDirectory scratch;
  for (const AccelerationRow& row : ReadGuide().rows) {
    SCOPED_TRACE(row.mode);
    const auto at = std::find_if(lengths.begin(), lengths.end(), [&row](double length) {
      return std::fabs(length - row.step) < 1e-9;
    });
    ASSERT_NE(at, lengths.end()) << "not a step length of the sweep: " << row.step;
    ASSERT_NE(at + 1, lengths.end());
    fly::FlightSettings settings;
    settings.stepLength = *at;
    const std::vector<fly::FlightResult> limit = fly::FlyEveryMode(settings);
    settings.stepLength = *(at + 1);
    const std::vector<fly::FlightResult> beyond = fly::FlyEveryMode(settings);

    const fly::FlightResult* atLimit = Settling(limit, row.mode);
    ASSERT_NE(atLimit, nullptr);
    ASSERT_TRUE(atLimit->settleTime.has_value());
    EXPECT_LT(*atLimit->settleTime, *Settling(limit, "Off")->settleTime);
    EXPECT_FALSE(Settling(beyond, row.mode)->settleTime.has_value()) << "at " << *(at + 1) << " s";
  }
}

}  // namespace
