// The client of the OrbiterSound 3.5 sound library: finds the library among the modules
// already loaded in the process, and forwards wave calls to it only when they can be honoured.
// Without the library every call is a refused no-op, so the damper works on in silence.
#pragma once

#include <cstdint>

#include "plugin/seam.h"

struct SoundLibraryBinding {
  HMODULE libraryHandle = nullptr;  // null when the last connection did not find the library
  FARPROC loadEntry = nullptr;      // LoadMFDWaveOBSound3
  FARPROC playEntry = nullptr;      // PlayMFDWaveOBSound3
  FARPROC stopEntry = nullptr;      // StopMFDWave3
  FARPROC versionEntry = nullptr;   // GetVersionOBSound3: required, never called
  FARPROC idEntry = nullptr;        // GetMFDId
};

extern SoundLibraryBinding soundLibrary;

// Binds the library's entry points and registers the identifier. Returns the library's sound
// client id, or -1 when the library or one of its entry points is missing. Logs one entry.
std::int32_t ConnectMFD(const char* identifier);

// Whether the last ConnectMFD found the library with all five of its entry points, whatever id
// the library then handed out.
bool OrbiterSoundBound();

// The wave calls: each returns the library's result, or 0 without a call when its entry point
// is missing, the id lies outside 0 to 39 or the slot outside 0 to 9.
std::int32_t LoadWave(std::int32_t id, std::int32_t slot, const char* fileName);
std::int32_t PlayWave(std::int32_t id, std::int32_t slot, std::int32_t a, std::int32_t b,
                      std::int32_t c);
std::int32_t StopWave(std::int32_t id, std::int32_t slot);
