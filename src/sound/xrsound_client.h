// The client of the XRSound sound add-on, the sound of Orbiter 2016 and 2024: it asks the
// add-on, when it is loaded in the process, for an engine under the module's name. The
// add-on destroys every engine when a simulation session ends, so an engine serves one
// session only.
#pragma once

#include "sound/xrsound_engine.h"

// The engine for the module's name, or null when XRSound is not loaded, lacks the engine
// request (an add-on older than its interface 2.0) or hands out none. The library is only
// looked up, never loaded.
xrsound::Engine* ConnectXRSound(const char* moduleName);
