// The stand-in Orbiter.exe's entry point. The program has no C run-time library: it hands
// control to the stand-in world, which runs the scenario and ends the process.
#include "../world/world_interface.h"
#include "callbacks.h"

// Microsoft's compilers refer to this symbol from every object that uses floating point; the
// C run-time library would define it.
extern "C" int _fltused = 0;

extern "C" void StandInHostStart() { StandInRun(&kHostCalls); }
