// The comparison of a callback's calls with the scenario's expectations: the kind of call that
// each trace line records, and whether two lines name the same call with the same values.
#pragma once

#include <string>
#include <vector>

#include "hostsim/world.h"

namespace scenario {

// The kind of call that a trace line records, from the name of the function it calls.
hostsim::CallKind KindOf(const std::string& call);

// Whether two trace lines name the same call with the same values; numbers are equal when
// they differ by no more than rounding in the last digits.
bool SameCall(const std::string& expected, const std::string& actual);

// Whether the calls made are the calls expected, one for one and in order.
bool SameCalls(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

}  // namespace scenario
