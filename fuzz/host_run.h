// Plays a sequence of host events (host_events.h) through the module's three callbacks on the
// stand-in host, and checks after every event what must always hold (invariants.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host_run {

// Makes a new empty directory the working directory of the process, for the log file the
// module writes, and removes it when the process exits.
void EnterScratchDirectory();

// A fresh stand-in world and a fresh load of the module, no log file in the working directory,
// then the events. Returns the violations of the first event that broke an invariant, each
// naming the event; empty when every invariant held after every event.
std::vector<std::string> Run(const std::uint8_t* data, std::size_t size);

}  // namespace host_run
