// What Windows checks of a DLL's imports when it loads it, and Wine does not.
#pragma once

#include <string>
#include <vector>

namespace standin {

// Every function that the loaded module imports by name and that the DLL it names does not
// export, as "DLL!name". Windows refuses to load such a module; Wine loads it and binds each
// such function to a stub that aborts the process when it is called, so the stand-in host
// looks for them itself right after the load.
std::vector<std::string> UnboundImports(void* module);

}  // namespace standin
