// What the rig writes: the SVG plot, read back with a real XML parser, the CSV samples and the
// tables.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"
#include "line_figures.h"
#include "output_file.h"
#include "recorded_flights.h"
#include "samples_csv.h"
#include "slip_plot.h"
#include "tables.h"
#include "xml_nodes.h"

namespace {

using fly::FlightResult;

// Checks the rig's written output against the data it was made from. The plot, curve and CSV tests
// share the default flights, flown once and only read here, and replay their samples into the
// writer under test; the plot is then parsed and queried with XPath, the CSV read back line by
// line. The table tests fly nothing: Result builds flights with fixed figures, and the tests
// search the table's text for the rows these must give. Tests that write files create a
// ScratchDirectory before they open a relative path.
const std::vector<FlightResult>& DefaultFlights() { return flytest::DefaultFlights().results; }

// The plot of the default flights, its curves handed the samples as the flights handed them.
std::string DefaultPlot() {
  // The curves are set up for the flight time of the same default settings that the plot is given,
  // and must have taken every sample before the plot is drawn from them.
  fly::SlipCurves curves(fly::FlightSettings{}.flightTime);
  flytest::DefaultFlights().samples.Replay(curves);
  return fly::SlipPlotSvg(DefaultFlights(), curves, fly::FlightSettings{});
}

// The plot, parsed; each query returns the matching elements.
class Plot {
 public:
  // The parser is kept off the network and silent, so broken XML shows only as a null document,
  // which WellFormed reports. The name plot.svg is just a label for the text in memory.
  explicit Plot(const std::string& svg)
      : document_(xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "plot.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  xmlFreeDoc) {}

  bool WellFormed() const { return document_ != nullptr; }

  // The nodes belong to the parsed document, so they must not be used after the Plot is gone.
  std::vector<xmlNodePtr> Select(const char* xpath) const {
    return flytest::Select(document_.get(), xpath);
  }

 private:
  flytest::XmlDocument document_;
};

using flytest::Attribute;
using flytest::Text;

// Splits a points attribute into its pairs: "0,5 1,4" gives (0, 5) and (1, 4). The char takes up
// the separator, and reading ends at the first pair that is incomplete, so an empty attribute
// gives no points.
std::vector<fly::PlotPoint> Points(const std::string& attribute) {
  std::vector<fly::PlotPoint> points;
  std::istringstream in(attribute);
  double x = 0.0;
  double y = 0.0;
  char comma = 0;
  while (in >> x >> comma >> y) {
    points.push_back({x, y});
  }
  return points;
}

TEST(SlipPlotTest, IsWellFormedSvgWithOneCurvePerMode) {
  const Plot plot(DefaultPlot());
  ASSERT_TRUE(plot.WellFormed());
  ASSERT_EQ(plot.Select("/svg:svg").size(), 1u);

  const std::vector<xmlNodePtr> curves = plot.Select("//svg:polyline[@class='curve']");
  // The count and the set are both needed: the set alone would hide a mode drawn twice, the count
  // alone a wrong name.
  ASSERT_EQ(curves.size(), DefaultFlights().size());
  std::set<std::string> modes;
  for (xmlNodePtr curve : curves) {
    modes.insert(Attribute(curve, "data-mode"));
  }
  // In the guide's words.
  EXPECT_EQ(modes, (std::set<std::string>{"off", "RCS", "rudder only", "rudder and RCS"}));
}

TEST(SlipPlotTest, CurvesStayOnTheCanvasAndRunForwardInTime) {
  const Plot plot(DefaultPlot());
  const double width = std::stod(Attribute(plot.Select("/svg:svg")[0], "width"));
  const double height = std::stod(Attribute(plot.Select("/svg:svg")[0], "height"));
  for (xmlNodePtr curve : plot.Select("//svg:polyline[@class='curve']")) {
    SCOPED_TRACE(Attribute(curve, "data-mode"));
    const std::vector<fly::PlotPoint> points = Points(Attribute(curve, "points"));
    // Without a minimum, a curve with no points would pass the loop below unchecked.
    ASSERT_GT(points.size(), 100u);
    // Starting from 0 makes the first point check the canvas's left edge as well. Equal x values
    // pass, since thinning can leave several points in one pixel column.
    double previousX = 0.0;
    for (const fly::PlotPoint& point : points) {
      ASSERT_GE(point.x, previousX);
      ASSERT_LE(point.x, width);
      ASSERT_GE(point.y, 0.0);
      ASSERT_LE(point.y, height);
      previousX = point.x;
    }
  }
}

// Every curve has a legend entry in its colour that names its mode, and both axes say their unit.
TEST(SlipPlotTest, HasALegendAndAxesWithUnits) {
  const Plot plot(DefaultPlot());
  for (xmlNodePtr curve : plot.Select("//svg:polyline[@class='curve']")) {
    const std::string mode = Attribute(curve, "data-mode");
    const std::string colour = Attribute(curve, "stroke");
    // Matches a line in the curve's colour whose nearest following text is a legend entry
    // beginning with the mode and a colon. The [1] keeps a line from being paired with a later
    // entry, and starts-with keeps RCS from matching "rudder and RCS:". Exactly one such line may
    // exist.
    const std::string legendLine = "//svg:line[@stroke='" + colour +
                                   "'][following-sibling::svg:text[1][@class='legend' and "
                                   "starts-with(., '" +
                                   mode + ":')]]";
    EXPECT_EQ(plot.Select(legendLine.c_str()).size(), 1u) << mode;
  }
  std::vector<std::string> texts;
  for (xmlNodePtr text : plot.Select("//svg:text")) {
    texts.push_back(Text(text));
  }
  // Compares whole texts, so a label with a changed or missing unit is not found.
  const auto has = [&texts](const std::string& label) {
    return std::find(texts.begin(), texts.end(), label) != texts.end();
  };
  EXPECT_TRUE(has("simulation time after the initial slip (s)"));
  EXPECT_TRUE(has("slip angle (rad)"));
}

// A recorded-schedule flight of the DeltaGlider whose slip swings ±1° from 1 s after the kick.
struct SwingingPlot {
  fly::FlightSettings settings = fly::AirframeFlight(fly::DeltaGlider());
  fly::SlipCurves curves{settings.flightTime};
  SwingingPlot() {
    for (DamperMode mode : fly::FlownModes()) {
      for (int i = 0; i < 400; ++i) {
        const double slip = i < 10 ? 0.0 : (i % 20 < 10 ? 1.0 : -1.0) * M_PI / 180.0;
        curves.Take(mode, {i * 0.1, slip, {}, 0.0});
      }
    }
  }
};

// A flight judged as the recordings are is drawn in degrees, as its title, band and tables
// give it: its ±1° swing reaches the tick of 1.0 and no further.
TEST(SlipPlotTest, DrawsRecordedFlightsInDegrees) {
  const SwingingPlot flown;
  std::vector<FlightResult> flights;
  for (DamperMode mode : fly::FlownModes()) {
    flights.push_back(FlightResult{mode, std::nullopt});
  }
  const Plot plot(fly::SlipPlotSvg(flights, flown.curves, flown.settings));
  ASSERT_TRUE(plot.WellFormed());
  ASSERT_EQ(plot.Select("//svg:text[.='slip angle (°)']").size(), 1u);
  const std::vector<xmlNodePtr> tick =
      plot.Select("//svg:line[@class='grid'][following-sibling::svg:text[1][.='1.0']]");
  ASSERT_EQ(tick.size(), 1u);
  const double tickY = std::stod(Attribute(tick[0], "y1"));
  for (xmlNodePtr curve : plot.Select("//svg:polyline[@class='curve']")) {
    const std::vector<fly::PlotPoint> points = Points(Attribute(curve, "points"));
    const auto top = std::min_element(
        points.begin(), points.end(),
        [](const fly::PlotPoint& a, const fly::PlotPoint& b) { return a.y < b.y; });
    ASSERT_NE(top, points.end());
    EXPECT_NEAR(top->y, tickY, 0.06) << Attribute(curve, "data-mode");
  }
  // The band of ±0.1° lies a tenth of the way from zero to that tick.
  const std::vector<xmlNodePtr> band = plot.Select("//svg:line[@class='band']");
  const std::vector<xmlNodePtr> zero = plot.Select("//svg:line[@class='zero']");
  ASSERT_EQ(band.size(), 2u);
  ASSERT_EQ(zero.size(), 1u);
  const double zeroY = std::stod(Attribute(zero[0], "y1"));
  EXPECT_NEAR(zeroY - std::stod(Attribute(band[1], "y1")), (zeroY - tickY) / 10, 0.06);
}

// Each mode's curve differs from every other's in its width or its dashes, not in its colour
// alone, and the wider ones are drawn first: where two modes fly alike, as rudder only and
// rudder and RCS do at 6×, each stays in sight. The legend draws each as its curve.
TEST(SlipPlotTest, KeepsEveryCurveInSight) {
  const Plot plot(DefaultPlot());
  const std::vector<xmlNodePtr> curves = plot.Select("//svg:polyline[@class='curve']");
  ASSERT_EQ(curves.size(), fly::FlownModes().size());
  std::set<std::pair<std::string, std::string>> strokes;
  double previousWidth = INFINITY;
  for (xmlNodePtr curve : curves) {
    const std::string width = Attribute(curve, "stroke-width");
    const std::string dashes = Attribute(curve, "stroke-dasharray");
    ASSERT_FALSE(width.empty()) << Attribute(curve, "data-mode");
    strokes.insert({width, dashes});
    EXPECT_LE(std::stod(width), previousWidth) << Attribute(curve, "data-mode");
    previousWidth = std::stod(width);
    const std::string legendLine = "//svg:line[@stroke='" + Attribute(curve, "stroke") +
                                   "' and @stroke-width='" + width + "'" +
                                   (dashes.empty() ? " and not(@stroke-dasharray)"
                                                   : " and @stroke-dasharray='" + dashes + "'") +
                                   "][following-sibling::svg:text[1][@class='legend']]";
    EXPECT_EQ(plot.Select(legendLine.c_str()).size(), 1u) << Attribute(curve, "data-mode");
  }
  EXPECT_EQ(strokes.size(), curves.size());
}

struct LegendCase {
  const char* name;
  bool recordedJudgement;
  FlightResult flight;
  const char* verdict;  // as the legend and the table both give it
};

FlightResult Judged(DamperMode mode, std::optional<double> settleTime, double swing,
                    std::optional<double> recordedSettle, std::optional<double> diverged) {
  FlightResult flight{mode, settleTime};
  flight.recorded.swing = swing * M_PI / 180.0;
  flight.recorded.settleTime = recordedSettle;
  flight.recorded.divergedAt = diverged;
  return flight;
}

class LegendTest : public testing::TestWithParam<LegendCase> {};

// The legend gives each flight the verdict that the table beside it gives.
TEST_P(LegendTest, GivesTheTablesVerdict) {
  const LegendCase& c = GetParam();
  fly::FlightSettings settings =
      c.recordedJudgement ? fly::AirframeFlight(fly::DeltaGlider()) : fly::FlightSettings{};
  fly::SlipCurves curves(settings.flightTime);
  curves.Take(c.flight.mode, {0.0, 0.01, {}, 0.0});
  const Plot plot(fly::SlipPlotSvg({c.flight}, curves, settings));
  const std::string mode = fly::ModeWords(c.flight.mode);
  const std::string legend = mode + ": " + c.verdict;
  EXPECT_EQ(plot.Select(("//svg:text[@class='legend' and .='" + legend + "']").c_str()).size(), 1u)
      << legend;
  const std::string table =
      c.recordedJudgement ? fly::RecordedResultsTable({c.flight}) : fly::ResultsTable({c.flight});
  const std::string row = table.substr(table.find("| " + mode + " |"));
  EXPECT_NE(row.substr(0, row.find('\n')).find("| " + std::string(c.verdict) + " |"),
            std::string::npos)
      << table;
}

INSTANTIATE_TEST_SUITE_P(
    Flights, LegendTest,
    testing::Values(
        LegendCase{"recorded_diverges", true, Judged(Rcs, std::nullopt, 0.0, std::nullopt, 3.0),
                   "diverges at 3.00 s"},
        LegendCase{"recorded_keeps_swinging", true,
                   Judged(RudderOnly, std::nullopt, 0.269, 39.9, std::nullopt),
                   "keeps swinging, 0.269° peak to peak"},
        LegendCase{"recorded_settles", true, Judged(Off, std::nullopt, 0.0001, 2.7, std::nullopt),
                   "settles in 2.70 s"},
        LegendCase{"diverges", false, Judged(Off, std::nullopt, 0.0, std::nullopt, 1.5),
                   "diverges at 1.50 s"},
        LegendCase{"does_not_settle", false,
                   Judged(Rcs, std::nullopt, 0.0, std::nullopt, std::nullopt), "does not settle"}),
    [](const testing::TestParamInfo<LegendCase>& info) { return info.param.name; });

// The points are in pixels, with y growing downwards as in SVG, so the highest point on screen has
// the smallest y.
struct ThinCase {
  const char* name;
  std::vector<fly::PlotPoint> points;
  std::vector<fly::PlotPoint> kept;
};

class ThinTest : public testing::TestWithParam<ThinCase> {};

TEST_P(ThinTest, KeepsEachColumnsEndsAndExtremesInOrder) {
  const std::vector<fly::PlotPoint> thinned = fly::ThinToPixelColumns(GetParam().points);
  // Sizes are asserted first, as the loop indexes both lists by the thinned one's length.
  ASSERT_EQ(thinned.size(), GetParam().kept.size());
  for (std::size_t i = 0; i < thinned.size(); ++i) {
    EXPECT_EQ(thinned[i].x, GetParam().kept[i].x) << i;
    EXPECT_EQ(thinned[i].y, GetParam().kept[i].y) << i;
  }
}

// A column holds the points whose x has the same whole part, and keeps at most four of them. In
// columns_apart the first column keeps its first 5, its largest 8, its smallest 1 and its last 5,
// and drops the 6; the second keeps both its points although their y is equal, one being its first
// and the other its last.
INSTANTIATE_TEST_SUITE_P(
    Columns, ThinTest,
    testing::Values(
        ThinCase{"empty", {}, {}},
        ThinCase{"one_per_column", {{0.5, 3}, {1.5, 4}, {2.5, 1}}, {{0.5, 3}, {1.5, 4}, {2.5, 1}}},
        // First 5, highest on screen 1, lowest 9, last 3; the 6 and the 4 go.
        ThinCase{"extremes_in_time_order",
                 {{0.1, 5}, {0.2, 6}, {0.3, 9}, {0.4, 4}, {0.5, 1}, {0.6, 3}},
                 {{0.1, 5}, {0.3, 9}, {0.5, 1}, {0.6, 3}}},
        // An extreme at a column's end is kept once.
        ThinCase{"extreme_at_the_end",
                 {{0.1, 5}, {0.2, 6}, {0.3, 2}, {1.1, 7}},
                 {{0.1, 5}, {0.2, 6}, {0.3, 2}, {1.1, 7}}},
        ThinCase{"columns_apart",
                 {{0.1, 5}, {0.2, 8}, {0.3, 6}, {0.4, 1}, {0.5, 5}, {1.2, 2}, {1.4, 2}},
                 {{0.1, 5}, {0.2, 8}, {0.4, 1}, {0.5, 5}, {1.2, 2}, {1.4, 2}}}),
    [](const testing::TestParamInfo<ThinCase>& info) { return info.param.name; });

// The curves, thinned as the samples come, keep each flight's first and last slip and its
// extremes, so the plot's axes and peaks are those of every sample.
TEST(SlipCurvesTest, KeepTheEndsAndExtremesOfEverySample) {
  const flytest::RecordedFlights& flights = flytest::DefaultFlights();
  fly::SlipCurves curves(fly::FlightSettings{}.flightTime);
  flights.samples.Replay(curves);
  // Samples are ordered by slip and curve points by y, so that the extremes of the two can be set
  // side by side.
  const auto bySlip = [](const fly::Sample& a, const fly::Sample& b) { return a.slip < b.slip; };
  const auto byY = [](const fly::PlotPoint& a, const fly::PlotPoint& b) { return a.y < b.y; };
  double largest = 0.0;
  for (DamperMode mode : fly::FlownModes()) {
    SCOPED_TRACE(fly::ModeName(mode));
    const std::vector<fly::Sample>& samples = flights.samples.Of(mode);
    const std::vector<fly::PlotPoint> curve = curves.Curve(mode);
    // The extremes and ends below are read through iterators, front and back, which need at least
    // one point.
    ASSERT_FALSE(curve.empty());
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end(), bySlip);
    const auto [low, high] = std::minmax_element(curve.begin(), curve.end(), byY);
    // Exact equality is meant: thinning picks samples and never averages them, and a curve's y is
    // still the slip in radians, not yet a place on the canvas.
    EXPECT_EQ(low->y, lowest->slip);
    EXPECT_EQ(high->y, highest->slip);
    EXPECT_EQ(curve.front().y, samples.front().slip);
    EXPECT_EQ(curve.back().y, samples.back().slip);
    // Gathered over all modes and by magnitude, because LargestSlip answers for all the curves
    // together: slips from -0.3 to 0.2 would count as 0.3.
    largest = std::max({largest, std::fabs(lowest->slip), std::fabs(highest->slip)});
  }
  EXPECT_EQ(curves.LargestSlip(), largest);
}

// Gives the bytes unchanged. A file that cannot be opened gives an empty string, which the CSV
// test notices when it asks for the header line.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A figure of the CSV, read back: within half a unit of its tenth significant digit.
void ExpectReadsBack(const std::string& field, double value) {
  EXPECT_NEAR(std::stod(field), value, 5e-10 * std::fabs(value)) << field;
}

TEST(SamplesCsvTest, OneRowPerStepThatReadsBackAsTheSample) {
  const hostsim::ScratchDirectory scratch;
  {
    fly::OutputFile file("samples.csv");
    fly::SamplesCsv csv(file);
    flytest::DefaultFlights().samples.Replay(csv);
    ASSERT_TRUE(file.Close()) << file.Problem();
  }
  std::istringstream in(ReadFile("samples.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "mode,time_s,slip_rad,group5,group6,rudder,rudder_position");
  for (DamperMode mode : fly::FlownModes()) {
    for (const fly::Sample& sample : flytest::DefaultFlights().samples.Of(mode)) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream row(line);
      std::string field;
      std::vector<std::string> fields;
      while (std::getline(row, field, ',')) {
        fields.push_back(field);
      }
      ASSERT_EQ(fields.size(), 7u) << line;
      ASSERT_EQ(fields[0], fly::ModeWords(mode));
      ExpectReadsBack(fields[1], sample.time);
      ExpectReadsBack(fields[2], sample.slip);
      ExpectReadsBack(fields[3], sample.levels.group5);
      ExpectReadsBack(fields[4], sample.levels.group6);
      ExpectReadsBack(fields[5], sample.levels.rudder);
      ExpectReadsBack(fields[6], sample.rudder);
      if (HasFailure()) {
        return;
      }
    }
  }
  EXPECT_FALSE(std::getline(in, line));
}

struct CsvNumberCase {
  const char* name;
  double value;
  const char* text;
};

class CsvNumberTest : public testing::TestWithParam<CsvNumberCase> {};

// Ten significant digits: no noise of the binary fraction, no sign on zero, an exponent where
// the value needs one.
TEST_P(CsvNumberTest, WritesTenDigitsAndNoSignedZero) {
  EXPECT_EQ(fly::CsvNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, CsvNumberTest,
                         testing::Values(CsvNumberCase{"sum_of_steps", 24 * (1.0 / 60), "0.4"},
                                         CsvNumberCase{"binary_noise", 0.40000000000000036, "0.4"},
                                         CsvNumberCase{"negative_zero", -0.0, "0"},
                                         CsvNumberCase{"zero", 0.0, "0"},
                                         CsvNumberCase{"a_step", 1.0 / 60, "0.01666666667"},
                                         CsvNumberCase{"negative", -0.25, "-0.25"},
                                         CsvNumberCase{"tiny", 1e-300, "1e-300"},
                                         CsvNumberCase{"tiny_negative", -2.5e-300, "-2.5e-300"},
                                         CsvNumberCase{"large", 3600.0, "3600"}),
                         [](const testing::TestParamInfo<CsvNumberCase>& info) {
                           return info.param.name;
                         });

struct WriteCase {
  const char* name;
  const char* path;
  const char* problemOnOpening;
  const char* problemOnClosing;
  bool fullDevice = false;  // the path is made a full device, the node of /dev/full
};

class OutputFileTest : public testing::TestWithParam<WriteCase> {};

// A path that cannot be written is known as soon as the file is opened, a full disk once it is
// closed; either way the problem names the path and gives the system's reason.
TEST_P(OutputFileTest, SaysWhyAPathCannotBeWritten) {
  const hostsim::ScratchDirectory scratch;
  // The test's own node, never the machine's /dev/full: only root may make one.
  if (GetParam().fullDevice && mknod(GetParam().path, S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make a full device here: " << std::strerror(errno);
  }
  fly::OutputFile file(GetParam().path);
  EXPECT_EQ(file.Problem(), GetParam().problemOnOpening);
  file.Write("mode,time_s\n");
  EXPECT_EQ(file.Close(), std::string(GetParam().problemOnClosing).empty());
  EXPECT_EQ(file.Problem(), GetParam().problemOnClosing);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputFileTest,
    testing::Values(WriteCase{"writable", "samples.csv", "", ""},
                    WriteCase{"missing_folder", "missing/samples.csv",
                              "cannot write missing/samples.csv: No such file or directory",
                              "cannot write missing/samples.csv: No such file or directory"},
                    WriteCase{"a_folder", ".", "cannot write .: Is a directory",
                              "cannot write .: Is a directory"},
                    WriteCase{"full_disk", "full-device", "",
                              "cannot write full-device: No space left on device", true}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// The names in the folder, but the test's own.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A regular file written afresh keeps the permissions it had, which the file written beside it
// must be given: the system makes that one readable by its owner alone.
TEST(OutputFileReplacingTest, KeepsThePermissionsOfTheFileItReplaces) {
  const hostsim::ScratchDirectory scratch;
  for (const mode_t mode : {0644, 0604, 0755}) {
    SCOPED_TRACE(mode);
    { std::ofstream("samples.csv") << "old rows\n"; }
    ASSERT_EQ(chmod("samples.csv", mode), 0);
    fly::OutputFile file("samples.csv");
    file.Start();
    file.Write("mode,time_s\n");
    ASSERT_TRUE(file.Close()) << file.Problem();
    struct stat status {};
    ASSERT_EQ(stat("samples.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(ReadFile("samples.csv"), "mode,time_s\n");
  }
}

// A path that names nothing is not made when it is opened, only the file beside it, which takes
// its place once whole with the permissions that the umask gives a new file: a run that is
// killed, which no handler sees, leaves no empty file under the name. A refused run leaves
// nothing.
TEST(OutputFileReplacingTest, MakesANewFileOnlyWhenItIsWhole) {
  const hostsim::ScratchDirectory scratch;
  for (const mode_t mask : {022, 027}) {
    SCOPED_TRACE(mask);
    const mode_t before = umask(mask);
    {
      fly::OutputFile file("new.csv");
      const std::set<std::string> opened = Entries(scratch.path());
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened.begin()->rfind(".new.csv.", 0), 0u) << *opened.begin();
      file.Start();
      file.Write("mode,time_s\n");
      EXPECT_EQ(Entries(scratch.path()), opened);
      ASSERT_TRUE(file.Close()) << file.Problem();
    }
    umask(before);
    EXPECT_EQ(Entries(scratch.path()), std::set<std::string>{"new.csv"});
    EXPECT_EQ(ReadFile("new.csv"), "mode,time_s\n");
    struct stat status {};
    ASSERT_EQ(stat("new.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    ASSERT_EQ(unlink("new.csv"), 0);
  }
  {
    fly::OutputFile file("refused.csv");
    file.Discard();
  }
  EXPECT_EQ(Entries(scratch.path()), std::set<std::string>{});
}

// Past the limit of a file's size that a process may write, every write fails, as on a full
// disk: a regular file to which writes fail. SIGXFSZ, which would end the process, is ignored
// meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previous_)(int) = SIG_DFL;
};

// A regular file whose writes fail when it is closed, the buffer flushed: the run fails with the
// reason, leaves a file that was there as it was and takes away one that opening made, and
// leaves no file beside it.
TEST(OutputFileReplacingTest, AFailedCloseLeavesTheFileAsItWasAndNothingBeside) {
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "a file that was there" : "a new file");
    const hostsim::ScratchDirectory scratch;
    if (there) {
      std::ofstream("samples.csv") << "old rows\n";
    }
    {
      fly::OutputFile file("samples.csv");
      const FileSizeLimit limit(16);
      file.Start();
      file.Write(std::string(100, 'x'));
      EXPECT_FALSE(file.Close());
      EXPECT_EQ(file.Problem(), "cannot write samples.csv: File too large");
    }
    EXPECT_EQ(Entries(scratch.path()),
              there ? std::set<std::string>{"samples.csv"} : std::set<std::string>{});
    if (there) {
      EXPECT_EQ(ReadFile("samples.csv"), "old rows\n");
    }
  }
}

extern "C" void StoppingHandler(int) {}

// A signal that the tool was started to ignore, as nohup ignores SIGHUP, is never handled,
// not even for a moment; every other stopping signal is.
TEST(StoppingSignalsTest, AreHandledUnlessTheToolWasStartedToIgnoreThem) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction before {};
    ASSERT_EQ(sigaction(signal, nullptr, &before), 0);
    for (const auto& [started, handled] :
         {std::pair{SIG_IGN, SIG_IGN}, std::pair{SIG_DFL, &StoppingHandler}}) {
      std::signal(signal, started);
      fly::HandleStoppingSignals(StoppingHandler);
      struct sigaction now {};
      ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, handled) << (started == SIG_IGN ? "ignored" : "default");
    }
    sigaction(signal, &before, nullptr);
  }
}

// The figures differ from one another so that a value in the wrong column shows. The recorded
// judgement is left at its default; tests that need it set it themselves.
FlightResult Result(DamperMode mode, std::optional<double> settleTime) {
  FlightResult result{mode, settleTime};
  result.largestSlipAfterFirstSwing = 0.0123;
  result.thrusterUse = 1.5;
  result.rudderUse = 0.25;
  result.rudderMoved = 0.125;
  result.residualSwing = 0.0456;
  return result;
}

using flytest::Line;

TEST(TablesTest, ResultsCompareEachModeWithOff) {
  FlightResult swings = Result(RudderOnly, std::nullopt);
  swings.line = Line(2.5, 1200, 300);
  FlightResult off = Result(Off, 40.0);
  off.line = Line(std::nullopt, 1200, 0);
  const std::string table = fly::ResultsTable({off, Result(Rcs, 4.0), swings});
  EXPECT_NE(table.find("| off | 40.0 | 1.00× | 0.0123 | 1.50 | 0.250 | 0.125 | never | 0 % |\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("| RCS | 4.00 | 10.0× |"), std::string::npos) << table;
  EXPECT_NE(table.find("| rudder only | does not settle | - | 0.0123 | 1.50 | 0.250 | 0.125 | 2.50 "
                       "| 25.0 % |\n"),
            std::string::npos)
      << table;
}

// RCS settles here, but Off gives no time to compare it with.
TEST(TablesTest, WithoutASettledOffThereIsNoSpeedUp) {
  const std::string table = fly::ResultsTable({Result(Off, std::nullopt), Result(Rcs, 4.0)});
  EXPECT_NE(table.find("| RCS | 4.00 | - |"), std::string::npos) << table;
}

// Steps per second are the reciprocal of the step, 1 / 0.5 = 2.00 and 1 / 0.25 = 4.00. A settled
// cell shows its time; an unsettled one shows the residual swing of 0.0456 rad that Result sets.
TEST(TablesTest, SweepTellsWhatIsLeftOfAnUnsettledSwing) {
  const std::string table = fly::SweepTable({{0.5, {Result(Off, 40.0), Result(Rcs, std::nullopt)}},
                                             {0.25, {Result(Off, 40.0), Result(Rcs, 3.0)}}});
  EXPECT_NE(table.find("| step (s) | steps per second | off | RCS |\n"), std::string::npos)
      << table;
  EXPECT_NE(table.find("| 0.500 | 2.00 | 40.0 s | does not settle, ±0.0456 rad |\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("| 0.250 | 4.00 | 40.0 s | 3.00 s |\n"), std::string::npos) << table;
}

// Judged as the recordings are: the verdict, the peak and the swing in degrees.
TEST(TablesTest, RecordedFlightsGiveTheRecordingsVerdict) {
  constexpr double degree = M_PI / 180.0;
  FlightResult settles = Result(Rcs, std::nullopt);
  settles.recorded = {-0.78 * degree, 0.0001 * degree, 3.4};
  FlightResult swings = Result(RudderOnly, std::nullopt);
  swings.recorded = {-0.454 * degree, 0.285 * degree, 39.6};
  FlightResult outside = Result(Off, std::nullopt);
  outside.recorded = {-1.0 * degree, 0.01 * degree, std::nullopt};
  const std::string table = fly::RecordedResultsTable({settles, swings, outside});
  EXPECT_NE(
      table.find("| RCS | -0.780 | 3.40 | 0.000100 | settles in 3.40 s | 1.50 | 0.250 | 0.125 |"),
      std::string::npos)
      << table;
  // A flight that keeps swinging has no settling time, one that settles outside 0.1° none
  // either.
  EXPECT_NE(table.find("| rudder only | -0.454 | - | 0.285 | keeps swinging, 0.285° peak to "
                       "peak |"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("| off | -1.00 | - | 0.0100 | settles outside 0.1° |"), std::string::npos)
      << table;
  // A flight that diverged before its last 20 s has no share to give.
  EXPECT_NE(table.find("| 1.50 | 0.250 | 0.125 | never | - |\n"), std::string::npos) << table;
  const std::string sweep = fly::SweepTable({{0.1, {settles, swings}}}, true);
  EXPECT_NE(sweep.find("| 0.100 | 10.0 | settles in 3.40 s | keeps swinging, 0.285° peak to "
                       "peak |\n"),
            std::string::npos)
      << sweep;
}

// Steps as the time acceleration at 60 frames a second that makes them.
TEST(TablesTest, StepsAreTimeAccelerationAtSixtyFramesASecond) {
  // The factor is the step times 60: 0.1 gives 6× and 0.02 gives 1.2×. A factor of 1 is left out,
  // also for the rounded 0.0166667, whose product is 1.000002.
  EXPECT_EQ(fly::StepWords(1.0 / 60), "60 frames a second");
  EXPECT_EQ(fly::StepWords(0.0166667), "60 frames a second");
  EXPECT_EQ(fly::StepWords(0.1), "6× at 60 frames a second");
  EXPECT_EQ(fly::StepWords(0.25), "15× at 60 frames a second");
  EXPECT_EQ(fly::StepWords(1.0 / 15), "4× at 60 frames a second");
  EXPECT_EQ(fly::StepWords(0.02), "1.2× at 60 frames a second");
}

struct NumberCase {
  double value;
  const char* text;
};

// googletest finds this by the argument's type, so it must stay in NumberCase's namespace; without
// it a failing row would be shown as raw bytes. With 17 digits, neighbours such as 0.00009996 and
// 0.00009994 stay distinct.
void PrintTo(const NumberCase& number, std::ostream* out) {
  *out << std::setprecision(17) << number.value;
}

class NumberTest : public testing::TestWithParam<NumberCase> {};

// Three significant digits at any magnitude, as the rig's tables in doc/flight-rig.md show
// them: without an exponent from 0.0001 to 99950, with one beyond, so that no figure runs to
// hundreds of digits.
TEST_P(NumberTest, HasThreeSignificantDigits) {
  EXPECT_EQ(fly::Number(GetParam().value), GetParam().text);
}

// The form is chosen by the rounded value: 0.00009996 rounds up to 0.000100 and is written without
// an exponent, while 0.00009994 rounds to 9.99e-05 and keeps it. At the upper end 99949 gives
// 99900 and 99950 already 1.00e+05. Zero is written without padding, and -2.5e-320 shows that
// subnormal numbers keep three digits too.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTest,
    testing::Values(NumberCase{1.0 / 60, "0.0167"}, NumberCase{39.87, "39.9"},
                    NumberCase{2.994, "2.99"}, NumberCase{0.01078, "0.0108"},
                    NumberCase{-0.05, "-0.0500"}, NumberCase{1.0, "1.00"}, NumberCase{0.0, "0"},
                    NumberCase{1234.4, "1230"}, NumberCase{3600.0, "3600"},
                    NumberCase{12345.0, "12300"},
                    // Rounding up to the next power of ten keeps three digits.
                    NumberCase{9.996, "10.0"}, NumberCase{0.0009996, "0.00100"},
                    NumberCase{99949.0, "99900"}, NumberCase{99950.0, "1.00e+05"},
                    NumberCase{0.000123, "0.000123"}, NumberCase{0.00009996, "0.000100"},
                    NumberCase{0.00009994, "9.99e-05"}, NumberCase{1e-300, "1.00e-300"},
                    NumberCase{-2.5e-320, "-2.50e-320"}, NumberCase{1e300, "1.00e+300"}),
    [](const testing::TestParamInfo<NumberCase>& info) {
      // googletest accepts only letters, digits and underscores in a name, so 1.00e+05 becomes
      // 1_00eplus05 and -0.0500 becomes minus0_0500. Names must also be unique, so two rows cannot
      // expect the same text.
      std::string name;
      for (const char c : std::string(info.param.text)) {
        name += c == '.' ? "_" : c == '-' ? "minus" : c == '+' ? "plus" : std::string(1, c);
      }
      return name;
    });

}  // namespace
