// The plot of slip angle against time, one curve per flight, as a self-contained SVG image.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// The curves are polylines of class "curve", each with the mode's name in data-mode and a
// legend entry of the same colour. The settling band is drawn around zero.
std::string SlipPlotSvg(const std::vector<FlightResult>& flights, const FlightSettings& settings);

// The points of one curve, in plot pixels, thinned to the first, the lowest, the highest and
// the last point of each pixel column, in time order, so the curve keeps its every peak.
struct PlotPoint {
  double x;
  double y;
};
std::vector<PlotPoint> ThinToPixelColumns(const std::vector<PlotPoint>& points);

}  // namespace fly
