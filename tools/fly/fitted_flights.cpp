/*
 * Builds a flight's settings from its name by exact comparison; the list of names and the chain of
 * comparisons are separate, so a new flight needs an entry in both.
 */
#include "fitted_flights.h"

#include <algorithm>

namespace fly {

const std::vector<std::string>& FittedFlightNames() {
  static const std::vector<std::string> names = {"deltaglider-cruise", "deltaglider-slow",
                                                 "atlantis-glide"};
  return names;
}

std::optional<FlightSettings> FittedFlight(const std::string& name) {
  if (name == "deltaglider-cruise") {
    return AirframeFlight(DeltaGlider());
  }
  if (name == "deltaglider-slow") {
    return SlowGliderFlight();
  }
  if (name == "atlantis-glide") {
    return AirframeFlight(Atlantis());
  }
  return std::nullopt;
}

}  // namespace fly
