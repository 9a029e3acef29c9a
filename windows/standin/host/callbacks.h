// How the stand-in Orbiter.exe calls the module's callbacks, as its entry point hands them to the
// stand-in world.
#pragma once

#include "../world/world_interface.h"

extern const StandInHost kHostCalls;
