// The trace lines of the host calls that a piece of code makes, traced for it alone.
#pragma once

#include <string>
#include <vector>

#include "hostsim/world.h"

namespace bench_test {

template <typename Calls>
std::vector<std::string> TraceOf(const Calls& makeCalls) {
  hostsim::ClearTrace();
  hostsim::SetTracing(true);
  makeCalls();
  hostsim::SetTracing(false);
  std::vector<std::string> calls;
  for (const hostsim::Call& call : hostsim::Trace()) {
    calls.push_back(call.text);
  }
  return calls;
}

}  // namespace bench_test
