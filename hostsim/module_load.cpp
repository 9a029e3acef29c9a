#include "hostsim/module_load.h"

#include "plugin/module_state.h"

namespace hostsim {

void LoadModuleAfresh() { moduleState = ModuleState{}; }

}  // namespace hostsim
