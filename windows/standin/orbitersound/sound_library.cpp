// The stand-in OrbiterSound.dll: the sound library's entry points, each passed on to the
// stand-in world in StandInWorld.dll, which records the call in the same trace as the host's own
// calls, in the order they come, and answers it as the scenario asks. Scenarios also want a
// library that lacks one entry point, so the build makes one of these for each, leaving out
// the entry point that STANDIN_SOUND_WITHOUT_<name> names.
//
// Like the real library, it opens each wave file it is asked to load, relative to the working
// directory: the simulator's folder. A file it does not find goes to the world as a missing
// wave, which a host run on an installed folder refuses, and a laid-out host without the
// voices answers as any other load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

namespace {

[[noreturn]] void Unanswered(const char* name) {
  std::fprintf(stderr, "stand-in OrbiterSound.dll: the world does not answer %s\n", name);
  std::abort();
}

// A function that the stand-in world exports for it, from the StandInWorld.dll that the
// stand-in Orbiter.exe loaded.
template <typename Function>
Function WorldFunction(const char* name) {
  FARPROC function = GetProcAddress(GetModuleHandleA("StandInWorld.dll"), name);
  if (!function) {
    Unanswered(name);
  }
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// The world's answer to an entry point.
template <typename Function>
Function WorldEntry(const char* name) {
  static const auto lookUp = WorldFunction<void* (*)(const char*)>("StandInSoundEntry");
  void* entry = lookUp(name);
  if (!entry) {
    Unanswered(name);
  }
  return reinterpret_cast<Function>(entry);
}

// Whether the wave file is where the library would open it: a file, not a folder, at the path
// taken relative to the working directory.
[[maybe_unused]] bool WaveFileFound(const char* fileName) {
  if (!fileName) {
    return false;
  }
  const DWORD attributes = GetFileAttributesA(fileName);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

#define SOUND_ENTRY extern "C" __declspec(dllexport)

#ifndef STANDIN_SOUND_WITHOUT_GetMFDId
SOUND_ENTRY std::int32_t GetMFDId(const char* identifier) {
  return WorldEntry<std::int32_t (*)(const char*)>("GetMFDId")(identifier);
}
#endif

#ifndef STANDIN_SOUND_WITHOUT_LoadMFDWaveOBSound3
SOUND_ENTRY std::int32_t LoadMFDWaveOBSound3(std::int32_t id, std::int32_t slot,
                                             const char* fileName, std::int32_t flag) {
  using Load = std::int32_t (*)(std::int32_t, std::int32_t, const char*, std::int32_t);
  if (!WaveFileFound(fileName)) {
    static const auto missingWave = WorldFunction<Load>("StandInMissingWave");
    return missingWave(id, slot, fileName, flag);
  }
  return WorldEntry<Load>("LoadMFDWaveOBSound3")(id, slot, fileName, flag);
}
#endif

#ifndef STANDIN_SOUND_WITHOUT_PlayMFDWaveOBSound3
SOUND_ENTRY std::int32_t PlayMFDWaveOBSound3(std::int32_t id, std::int32_t slot, std::int32_t a,
                                             std::int32_t b, std::int32_t c) {
  using Play =
      std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  return WorldEntry<Play>("PlayMFDWaveOBSound3")(id, slot, a, b, c);
}
#endif

#ifndef STANDIN_SOUND_WITHOUT_StopMFDWave3
SOUND_ENTRY std::int32_t StopMFDWave3(std::int32_t id, std::int32_t slot) {
  return WorldEntry<std::int32_t (*)(std::int32_t, std::int32_t)>("StopMFDWave3")(id, slot);
}
#endif

#ifndef STANDIN_SOUND_WITHOUT_GetVersionOBSound3
SOUND_ENTRY std::int32_t GetVersionOBSound3() {
  return WorldEntry<std::int32_t (*)()>("GetVersionOBSound3")();
}
#endif
