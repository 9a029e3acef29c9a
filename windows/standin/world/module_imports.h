// What the stand-in host does with the imports of the module that it loaded: what Windows checks
// of them when it loads a DLL, and Wine does not, and the calls of Windows's functions that it
// traces.
#pragma once

#include <string>
#include <vector>

namespace standin {

// Every function that the loaded module imports by name and that the DLL it names does not
// export, as "DLL!name". Windows refuses to load such a module; Wine loads it and binds each
// such function to a stub that aborts the process when it is called, so the stand-in host
// looks for them itself right after the load.
std::vector<std::string> UnboundImports(void* module);

// The Windows functions of the seam that the module calls, GetKeyState, GetModuleHandleA and
// GetProcAddress, go to Windows itself. From here on the loaded module's imports of them go
// through the stand-in, which passes each call on to Windows and records it in the trace, as the
// Linux stand-in host records the calls it answers.
void TraceWindowsCalls(void* module);

}  // namespace standin
