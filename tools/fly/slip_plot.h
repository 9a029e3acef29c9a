// The plot of slip angle against time, one curve per flight, as a self-contained SVG image.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// Pixel columns of the plot area: a curve keeps at most four points for each, however long the
// flight.
constexpr int kPlotColumns = 600;

// A point of a curve: x in plot pixels, y in any unit that the curve's extremes are taken in.
struct PlotPoint {
  double x;
  double y;
};

// Thins a curve as its points come, in time order, to the first, the lowest, the highest and
// the last point of each pixel column, so the curve keeps its every peak.
class PixelColumnThinner {
 public:
  void Add(const PlotPoint& point);
  // The thinned curve so far, in time order.
  std::vector<PlotPoint> Points() const;

 private:
  struct Kept {
    PlotPoint point;
    long index;  // in the column
  };
  void AppendColumn(std::vector<PlotPoint>& points) const;

  std::vector<PlotPoint> done_;  // of the columns already left behind
  long count_ = 0;               // points in the current column
  Kept first_{};
  Kept lowest_{};
  Kept highest_{};
  Kept last_{};
};

std::vector<PlotPoint> ThinToPixelColumns(const std::vector<PlotPoint>& points);

// The slip curve of each flight, thinned as the flight goes, and the largest slip on them.
class SlipCurves : public SampleSink {
 public:
  explicit SlipCurves(double flightTime) : flightTime_(flightTime) {}
  void Take(DamperMode mode, const Sample& sample) override;

  double FlightTime() const { return flightTime_; }
  // rad, the largest finite slip magnitude of all curves.
  double LargestSlip() const { return largestSlip_; }
  // Points in plot pixels across, slip in rad up; none for a mode that was not flown.
  std::vector<PlotPoint> Curve(DamperMode mode) const;

 private:
  double flightTime_;
  double largestSlip_ = 0.0;
  std::map<DamperMode, PixelColumnThinner> curves_;
};

// The curves are polylines of class "curve", each with the mode's name in data-mode, a colour,
// width and dashes of its own and a legend entry drawn alike that gives its verdict as the tables
// do. The slip is in degrees for a flight judged as the recordings are, else in radians; the
// settling band is drawn around zero.
std::string SlipPlotSvg(const std::vector<FlightResult>& flights, const SlipCurves& curves,
                        const FlightSettings& settings);

}  // namespace fly
