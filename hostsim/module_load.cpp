/*
 * Overwrites the module's globals in place with value-initialised states and a zero log count.
 */
#include "hostsim/module_load.h"

#include "damper/mode_line.h"
#include "damper/swing_watch.h"
#include "plugin/module_state.h"
#include "sound/sound_client.h"
#include "sound/sound_log.h"

namespace hostsim {

void LoadModuleAfresh() {
  // A global not assigned here keeps its value across the reload.
  moduleState = ModuleState{};
  soundLibrary = SoundLibraryBinding{};
  logEntryCount = 0;
  modeLine = ModeLineState{};
  swingWatch = SwingWatchState{};
}

}  // namespace hostsim
