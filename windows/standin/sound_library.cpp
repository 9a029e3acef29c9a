// The stand-in OrbiterSound.dll: the sound library's entry points, each passed on to the
// stand-in world in Orbiter.exe, which records the call in the same trace as the host's own
// calls, in the order they come, and answers it as the scenario asks. Scenarios also want a
// library that lacks one entry point, so the build makes one of these for each, leaving out
// the entry point that STANDIN_SOUND_WITHOUT_<name> names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

namespace {

// The world's answer to an entry point, from the Orbiter.exe that loaded this library.
template <typename Function>
Function WorldEntry(const char* name) {
  using LookUp = void* (*)(const char*);
  static const LookUp lookUp = reinterpret_cast<LookUp>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA(nullptr), "StandInSoundEntry")));
  void* entry = lookUp ? lookUp(name) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "stand-in OrbiterSound.dll: the world does not answer %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(entry);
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
