// The stand-in XRSound.dll: the engine request that the add-on exports and the engines it hands
// out, one for each simulation session. The build makes it twice: with the engine request, and
// without it (STANDIN_XRSOUND_WITHOUT_ENGINE_REQUEST) as an add-on older than the request.
//
// It has no C or C++ library, as Orbiter.exe has none, so every answer comes from the stand-in
// world through the plain C functions of world_interface.h: the engine request (null, or an
// engine that cannot read one file, as a scenario asks), and every load, play and stop. The
// world also looks for each wave file below the working directory for it, in a run that
// requires the voices, as the add-on opens the files it is asked to load.
#include "engine.h"

#include "../world/world_interface.h"

namespace xrsound_standin {
namespace {

// Above AL in every bool result; see BoolInAL.
constexpr BoolInAL kAboveAL = 0xA5A5A500u;

BoolInAL Result(int32_t answer) { return kAboveAL | (answer != 0 ? 1u : 0u); }

// The float's bits, unrounded, for the world to format.
uint32_t BitsOf(float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

float Engine::GetVersion() const {
  StandInXRSoundOtherMethod(serial_, "GetVersion", nullptr);
  return 3.0f;
}

BoolInAL Engine::LoadWav(int soundID, const char* fileName, PlaybackType type) {
  return Result(StandInXRSoundLoadWav(serial_, soundID, fileName, static_cast<int32_t>(type)));
}

BoolInAL Engine::PlayWav(int soundID, bool loop, float volume) {
  return Result(StandInXRSoundPlayWav(serial_, soundID, loop ? 1 : 0, BitsOf(volume)));
}

BoolInAL Engine::StopWav(int soundID) { return Result(StandInXRSoundStopWav(serial_, soundID)); }

BoolInAL Engine::IsWavPlaying(int soundID) { return Other("IsWavPlaying", soundID); }

BoolInAL Engine::SetPaused(int soundID, bool) { return Other("SetPaused", soundID); }

BoolInAL Engine::IsPaused(int soundID) { return Other("IsPaused", soundID); }

BoolInAL Engine::SetDefaultSoundEnabled(int soundID, bool) {
  return Other("SetDefaultSoundEnabled", soundID);
}

BoolInAL Engine::GetDefaultSoundEnabled(int soundID) {
  return Other("GetDefaultSoundEnabled", soundID);
}

BoolInAL Engine::SetDefaultSoundGroupFolder(int soundID, const char*) {
  return Other("SetDefaultSoundGroupFolder", soundID);
}

const char* Engine::GetDefaultSoundGroupFolder(int soundID) const {
  Other("GetDefaultSoundGroupFolder", soundID);
  return "";
}

BoolInAL Engine::IsDefaultSound(int soundID) const { return Other("IsDefaultSound", soundID); }

BoolInAL Engine::IsDefaultSoundGroup(int soundID) const {
  return Other("IsDefaultSoundGroup", soundID);
}

BoolInAL Engine::IsDefaultSoundOrGroup(int soundID) const {
  return Other("IsDefaultSoundOrGroup", soundID);
}

BoolInAL Engine::Other(const char* method, int soundID) const {
  const int32_t id = soundID;
  StandInXRSoundOtherMethod(serial_, method, &id);
  return Result(0);
}

}  // namespace xrsound_standin

#ifndef STANDIN_XRSOUND_WITHOUT_ENGINE_REQUEST

namespace {

// Engines are handed out round a ring, by the world's serial number: each session's engine has
// an address of its own, and the engine of an ended session stays in place, so that a module
// that calls it is seen to call a destroyed engine rather than crash.
constexpr int32_t kEngineRing = 64;
xrsound_standin::Engine engines[kEngineRing];

}  // namespace

extern "C" __declspec(dllexport)
    xrsound_standin::Engine* GetModuleXRSoundEngineInstance(const char* moduleName) {
  const int32_t serial = StandInXRSoundEngineRequest(moduleName);
  if (serial == 0) {
    return nullptr;
  }
  xrsound_standin::Engine& engine = engines[(serial - 1) % kEngineRing];
  engine.HandOut(serial);
  return &engine;
}

#endif

// Microsoft's compilers refer to this symbol from every object that uses floating point; the
// C run-time library would define it.
extern "C" int _fltused = 0;
