#pragma once

namespace hostsim {

// Gives the module the state of a fresh load, as if the host had unloaded and loaded it
// again: what the operating system does to a DLL's data when it maps it anew.
void LoadModuleAfresh();

}  // namespace hostsim
