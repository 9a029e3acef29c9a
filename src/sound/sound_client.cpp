#include "sound/sound_client.h"

#include <cstdio>
#include <cstring>

#include "sound/sound_log.h"

SoundLibraryBinding soundLibrary;

namespace {

constexpr const char* kLibraryName = "OrbiterSound.dll";
constexpr std::uint32_t kLastClientId = 39;
constexpr std::uint32_t kLastSlot = 9;

// The library's entry points, in the C calling convention.
using LoadFunction = std::int32_t (*)(std::int32_t, std::int32_t, const char*, std::int32_t);
using PlayFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t);
using StopFunction = std::int32_t (*)(std::int32_t, std::int32_t);
using IdFunction = std::int32_t (*)(const char*);

template <typename Function>
Function EntryAs(FARPROC entry) {
  // Through the generic function pointer type, which every function pointer converts to.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

// One unsigned comparison also refuses every negative value.
bool InRange(std::int32_t id, std::int32_t slot) {
  return static_cast<std::uint32_t>(id) <= kLastClientId &&
         static_cast<std::uint32_t>(slot) <= kLastSlot;
}

// The message of a failed connection. The identifier is cut where it would not fit.
char messageBuffer[255];

bool EveryEntryBound() {
  return soundLibrary.loadEntry && soundLibrary.playEntry && soundLibrary.stopEntry &&
         soundLibrary.versionEntry && soundLibrary.idEntry;
}

// Every entry point is looked up, also after one is missing; each lands in its member at once.
bool BindEntryPoints(HMODULE library) {
  soundLibrary.loadEntry = GetProcAddress(library, "LoadMFDWaveOBSound3");
  soundLibrary.playEntry = GetProcAddress(library, "PlayMFDWaveOBSound3");
  soundLibrary.stopEntry = GetProcAddress(library, "StopMFDWave3");
  soundLibrary.versionEntry = GetProcAddress(library, "GetVersionOBSound3");
  soundLibrary.idEntry = GetProcAddress(library, "GetMFDId");
  return EveryEntryBound();
}

}  // namespace

std::int32_t ConnectMFD(const char* identifier) {
  std::memset(messageBuffer, 0, sizeof messageBuffer);
  // The library is only looked up, never loaded: the host loads it when it is activated.
  soundLibrary.libraryHandle = GetModuleHandleA(kLibraryName);
  if (!soundLibrary.libraryHandle) {
    std::snprintf(messageBuffer, sizeof messageBuffer,
                  "ERR01= ConnectMFD: - %s - Unable to connect to OrbiterSound 3.5 - not "
                  "installed or activated",
                  identifier);
    WriteSoundLog(messageBuffer, nullptr);
    return -1;
  }
  if (!BindEntryPoints(soundLibrary.libraryHandle)) {
    std::snprintf(messageBuffer, sizeof messageBuffer,
                  "ERR02= ConnectMFD: - %s - Unable to find routine, missing OrbiterSound 3.5 ?",
                  identifier);
    WriteSoundLog(messageBuffer, nullptr);
    return -1;
  }
  // A successful connection leaves an empty line in the log.
  WriteSoundLog(messageBuffer, nullptr);
  return EntryAs<IdFunction>(soundLibrary.idEntry)(identifier);
}

// A failed look-up of the library nulls its handle and leaves the entries as they were.
bool OrbiterSoundBound() { return soundLibrary.libraryHandle && EveryEntryBound(); }

std::int32_t LoadWave(std::int32_t id, std::int32_t slot, const char* fileName) {
  if (!soundLibrary.loadEntry || !fileName || !InRange(id, slot)) {
    return 0;
  }
  return EntryAs<LoadFunction>(soundLibrary.loadEntry)(id, slot, fileName, 0);
}

std::int32_t PlayWave(std::int32_t id, std::int32_t slot, std::int32_t a, std::int32_t b,
                      std::int32_t c) {
  if (!soundLibrary.playEntry || !InRange(id, slot)) {
    return 0;
  }
  return EntryAs<PlayFunction>(soundLibrary.playEntry)(id, slot, a, b, c);
}

std::int32_t StopWave(std::int32_t id, std::int32_t slot) {
  if (!soundLibrary.stopEntry || !InRange(id, slot)) {
    return 0;
  }
  return EntryAs<StopFunction>(soundLibrary.stopEntry)(id, slot);
}
