// Plays a sequence of host events (host_events.h) through the module's four callbacks on the
// stand-in host, and checks after every event what must always hold (invariants.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host_run {

// Makes a new empty directory for the log file that the module writes, and removes it when the
// process exits.
void MakeScratchDirectory();

// In the scratch directory, as the working directory for the run: a fresh stand-in world, a
// fresh load of the module and no log file, then the events. Returns the violations of the
// first event that broke an invariant, each naming the event; empty when every invariant held
// after every event. The working directory is given back afterwards, so that relative paths
// of the caller keep working.
std::vector<std::string> Run(const std::uint8_t* data, std::size_t size);

}  // namespace host_run
