/*
 * Answers the sound library's calls with results chosen at installation and records them in the
 * world's trace. InstallSoundLibrary stores the options and registers the entry points by name; a
 * caller then gets their addresses through the world's ProcAddress and calls them directly. The
 * options are one shared static read during the call, so a pointer obtained earlier answers with
 * the newest options after another installation.
 */
#include "hostsim/sound_library.h"

#include <cstdint>

#include "hostsim/world.h"

namespace hostsim {
namespace {

constexpr const char* kLibraryName = "OrbiterSound.dll";

SoundLibraryOptions& options() {
  static SoundLibraryOptions instance;
  return instance;
}

// Null becomes the bare word null, without quotes, so a trace tells it from an empty text, which
// shows as "".
std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Starts with the closing parenthesis, so callers leave their argument list open: "StopMFDWave3(3,
// 1" followed by Result(1) reads "StopMFDWave3(3, 1) = 1".
std::string Result(int value) { return ") = " + std::to_string(value); }

std::int32_t GetMFDId(const char* identifier) {
  Record(CallKind::Sound, "GetMFDId(" + Quoted(identifier) + Result(options().clientId));
  return options().clientId;
}

// Shared by the ordinary and the refused load, so that their trace lines differ only in the
// result.
std::int32_t TraceWaveLoad(std::int32_t id, std::int32_t slot, const char* fileName,
                           std::int32_t flag, std::int32_t result) {
  Record(CallKind::Sound, "LoadMFDWaveOBSound3(" + std::to_string(id) + ", " +
                              std::to_string(slot) + ", " + Quoted(fileName) + ", " +
                              std::to_string(flag) + Result(result));
  return result;
}

std::int32_t LoadMFDWaveOBSound3(std::int32_t id, std::int32_t slot, const char* fileName,
                                 std::int32_t flag) {
  return TraceWaveLoad(id, slot, fileName, flag, options().loadResult);
}

std::int32_t PlayMFDWaveOBSound3(std::int32_t id, std::int32_t slot, std::int32_t a, std::int32_t b,
                                 std::int32_t c) {
  Record(CallKind::Sound, "PlayMFDWaveOBSound3(" + std::to_string(id) + ", " +
                              std::to_string(slot) + ", " + std::to_string(a) + ", " +
                              std::to_string(b) + ", " + std::to_string(c) +
                              Result(options().playResult));
  return options().playResult;
}

std::int32_t StopMFDWave3(std::int32_t id, std::int32_t slot) {
  Record(CallKind::Sound, "StopMFDWave3(" + std::to_string(id) + ", " + std::to_string(slot) +
                              Result(options().stopResult));
  return options().stopResult;
}

std::int32_t GetVersionOBSound3() {
  Record(CallKind::Sound, "GetVersionOBSound3() = 35");
  return 35;
}

template <typename Function>
void* Address(Function function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void InstallSoundLibrary(const SoundLibraryOptions& chosen) {
  options() = chosen;
  Exports exports = {
      {"GetMFDId", Address(&GetMFDId)},
      {"LoadMFDWaveOBSound3", Address(&LoadMFDWaveOBSound3)},
      {"PlayMFDWaveOBSound3", Address(&PlayMFDWaveOBSound3)},
      {"StopMFDWave3", Address(&StopMFDWave3)},
      {"GetVersionOBSound3", Address(&GetVersionOBSound3)},
  };
  // Erasing a name that is not in the map does nothing and leaves all five entries; a name that
  // matches makes a later look-up answer null.
  exports.erase(chosen.missingEntry);
  LoadLibrary(kLibraryName, exports);
}

// The options stay as they were, and entry points already looked up can still be called, since
// they are functions of this program. A library that is not loaded is no error.
void RemoveSoundLibrary() { UnloadLibrary(kLibraryName); }

std::int32_t RefuseWaveLoad(std::int32_t id, std::int32_t slot, const char* fileName,
                            std::int32_t flag) {
  // Passes 0 in place of options().loadResult, which stays unchanged for later loads.
  return TraceWaveLoad(id, slot, fileName, flag, 0);
}

}  // namespace hostsim
