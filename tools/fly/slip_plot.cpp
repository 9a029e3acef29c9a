#include "slip_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tables.h"

namespace fly {
namespace {

// Canvas and plot area, in pixels.
constexpr double kWidth = 960;
constexpr double kHeight = 480;
constexpr double kLeft = 80;
constexpr double kRight = 680;
constexpr double kTop = 50;
constexpr double kBottom = 420;

const char* ModeColour(DamperMode mode) {
  switch (mode) {
    case Rcs:
      return "#1f77b4";
    case RudderOnly:
      return "#d62728";
    case RudderAndRcs:
      return "#2ca02c";
    case Unset:
    case Off:
      break;
  }
  return "#7f7f7f";
}

// The tick spacing of 1, 2 or 5 times a power of ten that gives about the wanted number of ticks.
double TickSpacing(double span, int wanted) {
  const double rough = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      return factor * power;
    }
  }
  return 10.0 * power;
}

// A tick value with as many decimals as its spacing needs.
std::string TickLabel(double value, double spacing) {
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(spacing))));
  return fmt::format("{:.{}f}", value, decimals);
}

struct Axes {
  double timeEnd;  // s
  double slipMax;  // rad, the plot runs from -slipMax to slipMax
  double X(double time) const { return kLeft + (kRight - kLeft) * time / timeEnd; }
  double Y(double slip) const { return kTop + (kBottom - kTop) * (slipMax - slip) / (2 * slipMax); }
};

Axes AxesFor(const std::vector<FlightResult>& flights, const FlightSettings& settings) {
  double largest = kSettleBand;
  for (const FlightResult& flight : flights) {
    for (const Sample& sample : flight.samples) {
      if (std::isfinite(sample.slip)) {
        largest = std::max(largest, std::fabs(sample.slip));
      }
    }
  }
  const double spacing = TickSpacing(largest, 4);
  return Axes{settings.flightTime, spacing * std::ceil(largest * 1.05 / spacing)};
}

std::string Grid(const Axes& axes) {
  std::string svg;
  const double timeSpacing = TickSpacing(axes.timeEnd, 10);
  for (int tick = 0; tick * timeSpacing <= axes.timeEnd * (1 + 1e-9); ++tick) {
    const double t = tick * timeSpacing;
    svg += fmt::format(
        "<line class=\"grid\" x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\"/>\n"
        "<text x=\"{0:.1f}\" y=\"{3}\" text-anchor=\"middle\">{4}</text>\n",
        axes.X(t), kTop, kBottom, kBottom + 18, TickLabel(t, timeSpacing));
  }
  const double slipSpacing = TickSpacing(axes.slipMax, 4);
  const int ticks = static_cast<int>(std::lround(axes.slipMax / slipSpacing));
  for (int tick = -ticks; tick <= ticks; ++tick) {
    const double slip = tick * slipSpacing;
    svg += fmt::format(
        "<line class=\"{0}\" x1=\"{1}\" y1=\"{2:.1f}\" x2=\"{3}\" y2=\"{2:.1f}\"/>\n"
        "<text x=\"{4}\" y=\"{5:.1f}\" text-anchor=\"end\">{6}</text>\n",
        tick == 0 ? "zero" : "grid", kLeft, axes.Y(slip), kRight, kLeft - 8, axes.Y(slip) + 4,
        TickLabel(slip, slipSpacing));
  }
  for (double edge : {-kSettleBand, kSettleBand}) {
    svg += fmt::format("<line class=\"band\" x1=\"{}\" y1=\"{:.2f}\" x2=\"{}\" y2=\"{:.2f}\"/>\n",
                       kLeft, axes.Y(edge), kRight, axes.Y(edge));
  }
  return svg;
}

std::string Curve(const FlightResult& flight, const Axes& axes) {
  std::vector<PlotPoint> points;
  points.reserve(flight.samples.size());
  for (const Sample& sample : flight.samples) {
    if (std::isfinite(sample.slip)) {
      points.push_back({axes.X(sample.time), axes.Y(sample.slip)});
    }
  }
  std::string coordinates;
  for (const PlotPoint& point : ThinToPixelColumns(points)) {
    coordinates += fmt::format("{:.1f},{:.1f} ", point.x, point.y);
  }
  if (!coordinates.empty()) {
    coordinates.pop_back();
  }
  return fmt::format(
      "<polyline class=\"curve\" data-mode=\"{}\" stroke=\"{}\" fill=\"none\" points=\"{}\"/>\n",
      ModeName(flight.mode), ModeColour(flight.mode), coordinates);
}

std::string LegendEntry(int row, const char* colour, const std::string& label, bool dashed) {
  const double y = kTop + 10 + 24 * row;
  return fmt::format(
      "<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"{3}\" stroke-width=\"2\"{4}/>\n"
      "<text class=\"legend\" x=\"{5}\" y=\"{6}\">{7}</text>\n",
      kRight + 20, y, kRight + 50, colour, dashed ? " stroke-dasharray=\"4 3\"" : "", kRight + 58,
      y + 4, label);
}

std::string Legend(const std::vector<FlightResult>& flights) {
  std::string svg;
  int row = 0;
  for (const FlightResult& flight : flights) {
    const std::string settles = flight.settleTime
                                    ? fmt::format("settles in {} s", Number(*flight.settleTime))
                                    : std::string("does not settle");
    svg += LegendEntry(row++, ModeColour(flight.mode),
                       fmt::format("{}: {}", ModeName(flight.mode), settles), false);
  }
  svg += LegendEntry(row, "#999999", fmt::format("band ±{} rad", kSettleBand), true);
  return svg;
}

}  // namespace

std::vector<PlotPoint> ThinToPixelColumns(const std::vector<PlotPoint>& points) {
  std::vector<PlotPoint> thinned;
  std::size_t begin = 0;
  while (begin < points.size()) {
    const double column = std::floor(points[begin].x);
    std::size_t end = begin;
    std::size_t lowest = begin;
    std::size_t highest = begin;
    while (end < points.size() && std::floor(points[end].x) == column) {
      lowest = points[end].y > points[lowest].y ? end : lowest;  // pixel y grows downwards
      highest = points[end].y < points[highest].y ? end : highest;
      ++end;
    }
    std::vector<std::size_t> kept = {begin, lowest, highest, end - 1};
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    for (std::size_t index : kept) {
      thinned.push_back(points[index]);
    }
    begin = end;
  }
  return thinned;
}

std::string SlipPlotSvg(const std::vector<FlightResult>& flights, const FlightSettings& settings) {
  const Axes axes = AxesFor(flights, settings);
  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
      "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"13\">\n"
      "<style>.grid{{stroke:#e4e4e4}} .zero{{stroke:#888888}} "
      ".band{{stroke:#999999;stroke-dasharray:4 3}} .curve{{stroke-width:1.5}}</style>\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      "<text x=\"{2}\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">Slip angle after an "
      "initial slip of {3:.4g} rad, host steps of {4:.4g} s</text>\n",
      kWidth, kHeight, (kLeft + kRight) / 2, settings.initialSlip, settings.stepLength);
  svg += Grid(axes);
  for (const FlightResult& flight : flights) {
    svg += Curve(flight, axes);
  }
  svg += fmt::format(
      "<rect x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{3}\" fill=\"none\" stroke=\"#333333\"/>\n"
      "<text x=\"{4}\" y=\"{5}\" text-anchor=\"middle\">simulation time after the initial slip "
      "(s)</text>\n"
      "<text transform=\"translate(22 {6}) rotate(-90)\" text-anchor=\"middle\">slip angle "
      "(rad)</text>\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop, (kLeft + kRight) / 2, kBottom + 44,
      (kTop + kBottom) / 2);
  svg += Legend(flights);
  svg += "</svg>\n";
  return svg;
}

}  // namespace fly
