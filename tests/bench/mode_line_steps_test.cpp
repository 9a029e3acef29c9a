// The floors of the steps that set the mode line make exactly the host calls of the module's
// steps, so that the two differ by nothing but the module's own work; and those steps do set
// the line, every one of them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "hostsim/scratch_directory.h"
#include "hostsim/world.h"
#include "mode_line_steps.h"
#include "trace_of.h"

namespace {

using bench_test::TraceOf;

// The annotation's name without its number: the floor's is a new one of the host's.
std::vector<std::string> Unnumbered(std::vector<std::string> calls) {
  const std::regex number("note[0-9]+");
  for (std::string& call : calls) {
    call = std::regex_replace(call, number, "note");
  }
  return calls;
}

bool SetsText(const std::vector<std::string>& calls) {
  return !calls.empty() && calls.back().rfind("oapiAnnotationSetText(", 0) == 0;
}

// Four timed steps in turn, so that the line changes go once round the modes.
TEST(ModeLineStepsTest, FloorMakesTheModulesCalls) {
  for (const bench::LineFlight& flight : bench::LineFlights()) {
    SCOPED_TRACE(flight.name);
    const hostsim::ScratchDirectory workingDirectory;
    double simt = flight.prepare();
    for (int step = 0; step < 4; ++step) {
      if (flight.setUp) {
        flight.setUp(simt);
      }
      const std::vector<std::string> module = TraceOf([&] { flight.step(simt); });
      EXPECT_TRUE(SetsText(module)) << "a timed step that leaves the line as it was";
      if (flight.beforeFloor) {
        flight.beforeFloor();
      }
      EXPECT_EQ(Unnumbered(TraceOf(flight.floor)), Unnumbered(module));
      EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
    }
  }
}

}  // namespace
