#include "sound/xrsound_client.h"

#include "plugin/seam.h"

namespace {

constexpr const char* kLibraryName = "XRSound.dll";
constexpr const char* kEngineRequest = "GetModuleXRSoundEngineInstance";

// The add-on's export, in the C calling convention.
using EngineRequest = xrsound::Engine* (*)(const char*);

}  // namespace

xrsound::Engine* ConnectXRSound(const char* moduleName) {
  HMODULE library = GetModuleHandleA(kLibraryName);
  if (!library) {
    return nullptr;
  }
  FARPROC request = GetProcAddress(library, kEngineRequest);
  if (!request) {
    return nullptr;
  }
  // Through the generic function pointer type, which every function pointer converts to.
  return reinterpret_cast<EngineRequest>(reinterpret_cast<void (*)()>(request))(moduleName);
}
