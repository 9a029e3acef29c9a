/*
 * Turns flight results into Markdown tables and the short phrases used in them. Each table
 * function writes a header and a rule, then joins cells made by small helpers, whose figures
 * mostly pass through Number. Two judgements run side by side: the settling band reads the
 * flight's own settleTime, the recordings' judgement reads flight.recorded through Verdict.
 * Divergence comes from flight.recorded under both, so that part must be filled in for either.
 */
#include "tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace fly {
namespace {

const FlightResult* FlightIn(const std::vector<FlightResult>& flights, DamperMode mode) {
  const auto it = std::find_if(flights.begin(), flights.end(),
                               [mode](const FlightResult& flight) { return flight.mode == mode; });
  // Points into the caller's vector, so it holds only while that vector lives unchanged; null when
  // the mode was not flown.
  return it != flights.end() ? &*it : nullptr;
}

std::string DivergesWords(double time) { return "diverges at " + Number(time) + " s"; }

// The settling time by the band, or where there is none the verdict.
std::string SettleCell(const FlightResult& flight) {
  // Divergence outranks a settling time here, in the same order as in FlightVerdict, so the cell
  // and the verdict agree.
  if (flight.settleTime && !flight.recorded.divergedAt) {
    return Number(*flight.settleTime);
  }
  return FlightVerdict(flight, false);
}

// How many times faster than the undamped reference; blank without a reference to compare to.
std::string SpeedUpCell(const FlightResult& flight, const FlightResult* reference) {
  // A zero settling time would divide by zero. The reference's own row compares with itself and
  // reads 1.00×; 39.9 s against 3.02 s reads 13.2×.
  if (!reference || !reference->settleTime || !flight.settleTime || *flight.settleTime <= 0.0) {
    return "-";
  }
  return Number(*reference->settleTime / *flight.settleTime) + "×";
}

// Settling time, or how large the slip still swings at the end of a flight that does not settle.
std::string SweepCell(const FlightResult& flight, bool recordedJudgement) {
  if (recordedJudgement) {
    return Verdict(flight.recorded);
  }
  if (flight.settleTime && !flight.recorded.divergedAt) {
    return Number(*flight.settleTime) + " s";
  }
  const std::string verdict = FlightVerdict(flight, false);
  // Without a divergence only "does not settle" can arrive here, so the swing is added to that; a
  // diverged flight gets no swing figure.
  return flight.recorded.divergedAt ? verdict
                                    : verdict + ", ±" + Number(flight.residualSwing) + " rad";
}

std::string UseCells(const FlightResult& flight) {
  // Three cells without the outer bars, which the caller's format supplies: one placeholder there
  // fills three columns. A cell added here needs a new column in the header and rule of both
  // results tables.
  return fmt::format("{} | {} | {}", Number(flight.thrusterUse), Number(flight.rudderUse),
                     Number(flight.rudderMoved));
}

// What the mode line said: from when, and for what share of the last 20 s.
std::string LineCells(const FlightResult& flight) {
  return FirstSwingingCell(flight.line) + " | " + SwingingShareCell(flight.line);
}

}  // namespace

std::string Possessive(const Airframe& airframe) {
  // A type of vessel takes the article; Atlantis is the name of one.
  return fmt::format("{}{}'s", &airframe == &DeltaGlider() ? "the " : "", airframe.name);
}

std::string Degrees(double radians) { return Number(radians * 180.0 / M_PI); }

std::string SwingFigure(const RecordedJudgement& judgement) {
  if (judgement.bySettlingAlone || !std::isfinite(judgement.swing)) {
    return "-";
  }
  return Degrees(judgement.swing);
}

std::string SettleFigure(const RecordedJudgement& judgement) {
  // Both conditions are needed: a settling time counts only if the judgement settles, and a flight
  // can settle with no such time, which Verdict words as "settles outside 0.1°".
  return judgement.Settles() && judgement.settleTime ? Number(*judgement.settleTime) : "-";
}

std::string Verdict(const RecordedJudgement& judgement) {
  // The order matters: divergence overrules everything, and bySettlingAlone must be handled before
  // KeepsSwinging, because SwingFigure treats the swing as unusable for such a flight.
  if (judgement.divergedAt) {
    return DivergesWords(*judgement.divergedAt);
  }
  if (judgement.bySettlingAlone) {
    return judgement.settleTime ? "settles in " + Number(*judgement.settleTime) + " s"
                                : "does not settle";
  }
  if (judgement.KeepsSwinging()) {
    return "keeps swinging, " + Degrees(judgement.swing) + "° peak to peak";
  }
  if (!judgement.settleTime) {
    return "settles outside 0.1°";
  }
  return "settles in " + Number(*judgement.settleTime) + " s";
}

std::string FlightVerdict(const FlightResult& flight, bool recordedJudgement) {
  if (recordedJudgement) {
    return Verdict(flight.recorded);
  }
  if (flight.recorded.divergedAt) {
    return DivergesWords(*flight.recorded.divergedAt);
  }
  return flight.settleTime ? "settles in " + Number(*flight.settleTime) + " s" : "does not settle";
}

std::string StepWords(double stepLength) {
  const double acceleration = stepLength * 60.0;
  // The tolerance admits a rounded step: 0.0166667 s gives 1.000002, which is 2e-6 off and still
  // reads as 60 frames a second.
  if (std::fabs(acceleration - 1.0) < 1e-5) {
    return "60 frames a second";
  }
  return fmt::format("{:.3g}× at 60 frames a second", acceleration);
}

std::string Number(double value) {
  // Infinity and NaN print without an exponent, so the std::stoi below would throw on them.
  if (value == 0.0 || !std::isfinite(value)) {
    return fmt::format("{}", value);
  }
  // Rounded to three digits first, so that the exponent is that of the figure as printed:
  // 9.996 is 10.0.
  const std::string scientific = fmt::format("{:.2e}", value);
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (exponent < -4 || exponent > 4) {
    // 123456 stays 1.23e+05, and 99960 does too in form, as it rounds up to 1.00e+05.
    return scientific;
  }
  // Prints the rounded figure, not value itself, so 1234 becomes 1230. The decimals follow the
  // exponent: 0.0167 has exponent -2 and gets four, 39.9 has 1 and gets one, and from 100 on there
  // are none.
  return fmt::format("{:.{}f}", std::stod(scientific), std::max(0, 2 - exponent));
}

std::string ResultsTable(const std::vector<FlightResult>& flights) {
  // Null when no flight was flown in Off; SpeedUpCell then prints "-" in every row.
  const FlightResult* reference = FlightIn(flights, Off);
  std::string table =
      "| mode | settles in (s) | faster than Off | largest slip after the first swing (rad) | "
      "thruster use (level·s) | rudder use (level·s) | rudder as it moved (level·s) | the line "
      "says swinging from (s) | the line says swinging over the last 20 s |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const FlightResult& flight : flights) {
    table +=
        fmt::format("| {} | {} | {} | {} | {} | {} |\n", ModeWords(flight.mode), SettleCell(flight),
                    SpeedUpCell(flight, reference), Number(flight.largestSlipAfterFirstSwing),
                    UseCells(flight), LineCells(flight));
  }
  return table;
}

std::string RecordedResultsTable(const std::vector<FlightResult>& flights) {
  std::string table =
      "| mode | peak slip (°) | below 0.1° for good after (s) | swing over the last 20 s (° peak "
      "to peak) | verdict | thruster use (level·s) | rudder use (level·s) | rudder as it moved "
      "(level·s) | the line says swinging after the kick, from (s) | the line says swinging over "
      "the last 20 s |\n"
      "|---|---:|---:|---:|---|---:|---:|---:|---:|---:|\n";
  for (const FlightResult& flight : flights) {
    const RecordedJudgement& judged = flight.recorded;
    table += fmt::format("| {} | {} | {} | {} | {} | {} | {} |\n", ModeWords(flight.mode),
                         Degrees(judged.peakSlip), SettleFigure(judged), SwingFigure(judged),
                         Verdict(judged), UseCells(flight), LineCells(flight));
  }
  return table;
}

std::string SweepTable(const std::vector<SweepRow>& rows, bool recordedJudgement) {
  if (rows.empty()) {
    return "";
  }
  std::string header = "| step (s) | steps per second |";
  std::string rule = "|---:|---:|";
  // The columns are named from the first row alone, while the rows below write their flights in
  // their own order. Every row must therefore hold the same modes in the same order, or results
  // land under the wrong heading.
  for (const FlightResult& flight : rows.front().flights) {
    header += fmt::format(" {} |", ModeWords(flight.mode));
    rule += "---|";
  }
  std::string table = header + "\n" + rule + "\n";
  for (const SweepRow& row : rows) {
    // The step length must not be zero, as its reciprocal is printed: 0.02 s gives 50.0 steps per
    // second.
    table += fmt::format("| {} | {} |", Number(row.stepLength), Number(1.0 / row.stepLength));
    for (const FlightResult& flight : row.flights) {
      table += " " + SweepCell(flight, recordedJudgement) + " |";
    }
    table += "\n";
  }
  return table;
}

}  // namespace fly
