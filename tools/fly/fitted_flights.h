// The flights in the simulator's core that the real vessels are fitted to, by name: each vessel
// flown through the condition of its flight step by step, as no constant condition flies it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight.h"

namespace fly {

// The names, in the order --help gives them: deltaglider-cruise, deltaglider-slow,
// atlantis-glide, as the folders of the recordings are named.
const std::vector<std::string>& FittedFlightNames();

// The flight of that name, at 60 frames a second; none for a name that is not one.
std::optional<FlightSettings> FittedFlight(const std::string& name);

}  // namespace fly
