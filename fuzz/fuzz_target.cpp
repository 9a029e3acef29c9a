// The libFuzzer target: its bytes are a sequence of host events, played through the module's
// callbacks with the invariants checked after every event. A broken invariant aborts, so that
// libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/host_run.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  host_run::MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto problems = host_run::Run(data, size);
  if (problems.empty()) {
    return 0;
  }
  for (const auto& problem : problems) {
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
  std::abort();
}
