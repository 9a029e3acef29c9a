#include "slip_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tables.h"

namespace fly {
namespace {

// Canvas and plot area, in pixels: room on the right for the legend's longest verdict.
constexpr double kWidth = 1120;
constexpr double kHeight = 480;
constexpr double kLeft = 80;
// One thinning column is one pixel of the plot area, so the area runs from 80 to 680; the 280
// pixels to its right hold the legend.
constexpr double kRight = kLeft + kPlotColumns;
constexpr double kTop = 50;
constexpr double kBottom = 420;

// How a mode's curve is drawn: each in a width or dashes of its own, so that where modes fly
// alike, rudder only wide beneath the others, rudder and RCS dashed above it, each stays in
// sight.
struct LineStyle {
  const char* colour;
  double width;      // px
  const char* dash;  // an SVG dash array, "" for a solid line
};

LineStyle ModeStyle(DamperMode mode) {
  switch (mode) {
    case Rcs:
      return {"#1f77b4", 2.0, ""};
    case RudderOnly:
      return {"#d62728", 3.5, ""};
    case RudderAndRcs:
      return {"#2ca02c", 1.5, "6 3"};
    case Unset:
    case Off:
      break;
  }
  return {"#7f7f7f", 1.0, ""};
}

// The stroke's width and dashes as SVG attributes.
std::string StrokeAttributes(const LineStyle& style) {
  return fmt::format(" stroke-width=\"{}\"{}", style.width,
                     *style.dash ? fmt::format(" stroke-dasharray=\"{}\"", style.dash) : "");
}

// The tick spacing of 1, 2 or 5 times a power of ten that gives about the wanted number of ticks.
double TickSpacing(double span, int wanted) {
  // The span must be above zero, or the logarithm is not finite. A span of 0.1 with 4 ticks wanted
  // gives a rough spacing of 0.025 and a power of 0.01; 0.01 and 0.02 are too small, so the
  // spacing is 0.05.
  const double rough = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      return factor * power;
    }
  }
  // Reached when the rough spacing is more than 5 powers: 7 becomes 10.
  return 10.0 * power;
}

// A tick value with as many decimals as its spacing needs.
std::string TickLabel(double value, double spacing) {
  // A spacing of 0.05 has a logarithm of about -1.3, floored to -2, hence two decimals; a spacing
  // of 20 gives a negative count, which is raised to 0.
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(spacing))));
  return fmt::format("{:.{}f}", value, decimals);
}

// Across the plot area, from time 0 to timeEnd.
double PixelX(double time, double timeEnd) { return kLeft + (kRight - kLeft) * time / timeEnd; }

struct Axes {
  double timeEnd;  // s
  double unit;     // of the slip axis, per rad
  double slipMax;  // in that unit, the plot runs from -slipMax to slipMax
  double X(double time) const { return PixelX(time, timeEnd); }
  double Y(double slip) const { return kTop + (kBottom - kTop) * (slipMax - slip) / (2 * slipMax); }
};

// rad, the band that a flight counts as settled in: the settling band, or the recordings'.
double Band(const FlightSettings& settings) {
  return settings.recordedSchedule ? kRecordedBand : kSettleBand;
}

// The slip axis is in the unit that the flight is judged and told in: degrees for the
// recordings' judgement, radians for the settling band.
double SlipUnit(const FlightSettings& settings) {
  return settings.recordedSchedule ? 180.0 / M_PI : 1.0;
}

const char* SlipUnitName(const FlightSettings& settings) {
  return settings.recordedSchedule ? "°" : "rad";
}

Axes AxesFor(const SlipCurves& curves, double band, double unit) {
  const double largest = std::max(band, curves.LargestSlip()) * unit;
  const double spacing = TickSpacing(largest, 4);
  return Axes{curves.FlightTime(), unit, spacing * std::ceil(largest * 1.05 / spacing)};
}

std::string Grid(const Axes& axes, double band) {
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
  for (double edge : {-band * axes.unit, band * axes.unit}) {
    svg += fmt::format("<line class=\"band\" x1=\"{}\" y1=\"{:.2f}\" x2=\"{}\" y2=\"{:.2f}\"/>\n",
                       kLeft, axes.Y(edge), kRight, axes.Y(edge));
  }
  return svg;
}

std::string Curve(DamperMode mode, const SlipCurves& curves, const Axes& axes) {
  std::string coordinates;
  for (const PlotPoint& point : curves.Curve(mode)) {
    coordinates += fmt::format("{:.1f},{:.1f} ", point.x, axes.Y(point.y * axes.unit));
  }
  if (!coordinates.empty()) {
    coordinates.pop_back();
  }
  const LineStyle style = ModeStyle(mode);
  return fmt::format(
      "<polyline class=\"curve\" data-mode=\"{}\" stroke=\"{}\"{} fill=\"none\" "
      "points=\"{}\"/>\n",
      ModeWords(mode), style.colour, StrokeAttributes(style), coordinates);
}

std::string LegendEntry(int row, const LineStyle& style, const std::string& label) {
  const double y = kTop + 10 + 24 * row;
  return fmt::format(
      "<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"{3}\"{4}/>\n"
      "<text class=\"legend\" x=\"{5}\" y=\"{6}\">{7}</text>\n",
      kRight + 20, y, kRight + 50, style.colour, StrokeAttributes(style), kRight + 58, y + 4,
      label);
}

std::string Legend(const std::vector<FlightResult>& flights, const FlightSettings& settings) {
  std::string svg;
  int row = 0;
  for (const FlightResult& flight : flights) {
    svg += LegendEntry(row++, ModeStyle(flight.mode),
                       fmt::format("{}: {}", ModeWords(flight.mode),
                                   FlightVerdict(flight, settings.recordedSchedule)));
  }
  const std::string band =
      settings.recordedSchedule ? "band ±0.1°" : fmt::format("band ±{} rad", kSettleBand);
  svg += LegendEntry(row, {"#999999", 2.0, "4 3"}, band);
  return svg;
}

// What the flight starts from, in the title and on the time axis.
std::string Disturbance(const FlightSettings& settings) {
  return settings.recordedSchedule
             ? "a yaw-rate kick of 3°/s"
             : fmt::format("an initial slip of {:.4g} rad", settings.initialSlip);
}

}  // namespace

// The column is the whole part of x: 80.2 and 80.9 share one, 81.0 opens the next and moves the
// finished column to done_. Points must come in time order, because a column once left is not
// reopened.
void PixelColumnThinner::Add(const PlotPoint& point) {
  if (count_ > 0 && std::floor(point.x) != std::floor(first_.point.x)) {
    AppendColumn(done_);
    count_ = 0;
  }
  const Kept kept{point, count_++};
  // The first point of a column replaces both extremes, so those of the column before cannot carry
  // over into this one.
  if (kept.index == 0) {
    first_ = lowest_ = highest_ = kept;
  }
  // The first of equal extremes stays.
  lowest_ = point.y < lowest_.point.y ? kept : lowest_;
  highest_ = point.y > highest_.point.y ? kept : highest_;
  last_ = kept;
}

void PixelColumnThinner::AppendColumn(std::vector<PlotPoint>& points) const {
  // Without this, a thinner that has had no points would yield one at the origin from its zeroed
  // members.
  if (count_ == 0) {
    return;
  }
  std::vector<Kept> kept = {first_, lowest_, highest_, last_};
  // The lowest point may come before or after the highest, so the index restores time order. It
  // also brings together a point kept in several roles, which unique then reduces to one: for
  // slips 0.3, 0.1, 0.2 the indices 0, 1, 0, 2 become 0, 1, 2.
  std::sort(kept.begin(), kept.end(),
            [](const Kept& a, const Kept& b) { return a.index < b.index; });
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const Kept& a, const Kept& b) { return a.index == b.index; }),
             kept.end());
  for (const Kept& each : kept) {
    points.push_back(each.point);
  }
}

std::vector<PlotPoint> PixelColumnThinner::Points() const {
  // Works on a copy, so the unfinished column can be read out while Add goes on filling it.
  std::vector<PlotPoint> points = done_;
  AppendColumn(points);
  return points;
}

std::vector<PlotPoint> ThinToPixelColumns(const std::vector<PlotPoint>& points) {
  PixelColumnThinner thinner;
  for (const PlotPoint& point : points) {
    thinner.Add(point);
  }
  return thinner.Points();
}

// Samples are told apart by mode alone, so two flights in the same mode would run into one curve.
void SlipCurves::Take(DamperMode mode, const Sample& sample) {
  PixelColumnThinner& curve = curves_[mode];
  // A NaN that opened a column would stay its lowest and highest, since comparisons with it are
  // false, and an infinite slip would leave the axis without a usable scale.
  if (std::isfinite(sample.slip)) {
    curve.Add({PixelX(sample.time, flightTime_), sample.slip});
    largestSlip_ = std::max(largestSlip_, std::fabs(sample.slip));
  }
}

std::vector<PlotPoint> SlipCurves::Curve(DamperMode mode) const {
  const auto it = curves_.find(mode);
  return it != curves_.end() ? it->second.Points() : std::vector<PlotPoint>{};
}

std::string SlipPlotSvg(const std::vector<FlightResult>& flights, const SlipCurves& curves,
                        const FlightSettings& settings) {
  const Axes axes = AxesFor(curves, Band(settings), SlipUnit(settings));
  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
      "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"13\">\n"
      "<style>.grid{{stroke:#e4e4e4}} .zero{{stroke:#888888}} "
      ".band{{stroke:#999999;stroke-dasharray:4 3}}</style>\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      "<text x=\"{2}\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">{3}: slip angle after "
      "{4}, {5}</text>\n",
      kWidth, kHeight, (kLeft + kRight) / 2, settings.vesselName, Disturbance(settings),
      StepWords(settings.stepLength));
  svg += Grid(axes, Band(settings));
  // The wide curves first, so that each narrower one lies on top of them.
  std::vector<DamperMode> modes;
  for (const FlightResult& flight : flights) {
    modes.push_back(flight.mode);
  }
  std::stable_sort(modes.begin(), modes.end(), [](DamperMode a, DamperMode b) {
    return ModeStyle(a).width > ModeStyle(b).width;
  });
  for (DamperMode mode : modes) {
    svg += Curve(mode, curves, axes);
  }
  svg += fmt::format(
      "<rect x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{3}\" fill=\"none\" stroke=\"#333333\"/>\n"
      "<text x=\"{4}\" y=\"{5}\" text-anchor=\"middle\">simulation time after {7} "
      "(s)</text>\n"
      "<text transform=\"translate(22 {6}) rotate(-90)\" text-anchor=\"middle\">slip angle "
      "({8})</text>\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop, (kLeft + kRight) / 2, kBottom + 44,
      (kTop + kBottom) / 2, settings.recordedSchedule ? "the kick" : "the initial slip",
      SlipUnitName(settings));
  svg += Legend(flights, settings);
  svg += "</svg>\n";
  return svg;
}

}  // namespace fly
