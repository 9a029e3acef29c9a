#include "hostsim/xrsound_library.h"

#include <array>
#include <set>

#include "hostsim/world.h"

namespace hostsim {
namespace {

constexpr const char* kLibraryName = "XRSound.dll";
constexpr const char* kEngineRequest = "GetModuleXRSoundEngineInstance";

// XRSound's sound types are an int-sized enumeration numbered from 1.
enum class PlaybackType : int {};

// The Linux engine: the add-on's interface, declared here on its own, method for method in
// the add-on's order, so that a module whose declaration lost a slot or changed a type calls
// the wrong method here as it would in XRSound.
class Engine {
 public:
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Makes this the engine with that serial number.
  void HandOut(int serial) { serial_ = serial; }

  virtual float GetVersion() const { return Other("GetVersion()", 3.0f); }
  virtual bool LoadWav(int soundID, const char* fileName, PlaybackType type) {
    return XRSoundLoadWav(serial_, soundID, fileName, static_cast<int>(type));
  }
  virtual bool PlayWav(int soundID, bool loop, float volume) {
    return XRSoundPlayWav(serial_, soundID, loop, volume);
  }
  virtual bool StopWav(int soundID) { return XRSoundStopWav(serial_, soundID); }
  virtual bool IsWavPlaying(int soundID) { return Other("IsWavPlaying", soundID); }
  virtual bool SetPaused(int soundID, bool) { return Other("SetPaused", soundID); }
  virtual bool IsPaused(int soundID) { return Other("IsPaused", soundID); }
  virtual bool SetDefaultSoundEnabled(int soundID, bool) {
    return Other("SetDefaultSoundEnabled", soundID);
  }
  virtual bool GetDefaultSoundEnabled(int soundID) {
    return Other("GetDefaultSoundEnabled", soundID);
  }
  virtual bool SetDefaultSoundGroupFolder(int soundID, const char*) {
    return Other("SetDefaultSoundGroupFolder", soundID);
  }
  virtual const char* GetDefaultSoundGroupFolder(int soundID) const {
    Other("GetDefaultSoundGroupFolder", soundID);
    return "";
  }
  virtual bool IsDefaultSound(int soundID) const { return Other("IsDefaultSound", soundID); }
  virtual bool IsDefaultSoundGroup(int soundID) const {
    return Other("IsDefaultSoundGroup", soundID);
  }
  virtual bool IsDefaultSoundOrGroup(int soundID) const {
    return Other("IsDefaultSoundOrGroup", soundID);
  }
  // Declared after the interface's methods, so that its slots come after theirs.
  virtual ~Engine() = default;

 private:
  bool Other(const char* method, int soundID) const {
    XRSoundOtherMethod(serial_, std::string(method) + "(" + std::to_string(soundID) + ")");
    return false;
  }
  float Other(const char* call, float result) const {
    XRSoundOtherMethod(serial_, call);
    return result;
  }

  int serial_ = 0;
};

// Engines are handed out round a ring: each session's has an address of its own, and an
// engine of an earlier session stays in place, so that a call on it is seen as the fault it is
// rather than as a crash, while memory stays bounded however many sessions a run holds.
constexpr int kEngineRing = 64;

struct AddOn {
  XRSoundOptions options;
  std::array<Engine, kEngineRing> engines;
  int currentEngine = 0;  // the serial of this session's engine; 0 for none
  std::set<int> loaded;   // the sound ids that this session's engine holds a wave for
  int engineCount = 0;    // engines handed out since the program started
};

AddOn& addOn() {
  static AddOn instance;
  return instance;
}

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

const char* Bool(bool value) { return value ? "true" : "false"; }

void RecordDestroyedEngineCall(const std::string& call) {
  RecordFault(call + " on an XRSound engine that its session's end destroyed");
}

bool IsCurrent(int engine) { return engine != 0 && engine == addOn().currentEngine; }

// Whether the call goes to this session's engine; records a fault where it does not.
bool Alive(int engine, const std::string& call) {
  const bool alive = IsCurrent(engine);
  if (!alive) {
    RecordDestroyedEngineCall(call);
  }
  return alive;
}

// The engine's answer, and its trace line. The call's text is made only where it is kept, as
// the world's other answers do, so that with tracing off a call costs what XRSound's would.
template <typename CallText>
bool Answer(int engine, const CallText& call, bool result) {
  const bool alive = IsCurrent(engine);
  if (!alive) {
    RecordDestroyedEngineCall(call());
  }
  if (Tracing()) {
    Record(CallKind::Sound, call() + " = " + Bool(alive && result));
  }
  return alive && result;
}

bool AnswerLoad(int engine, int soundID, const char* fileName, int playbackType, bool readable) {
  const bool loaded = Answer(
      engine,
      [&] {
        return "LoadWav(" + std::to_string(soundID) + ", " + Quoted(fileName) + ", " +
               std::to_string(playbackType) + ")";
      },
      readable);
  if (loaded) {
    addOn().loaded.insert(soundID);
  }
  return loaded;
}

Engine* GetModuleXRSoundEngineInstance(const char* moduleName) {
  const int serial = RequestXRSoundEngine(moduleName);
  if (serial == 0) {
    return nullptr;
  }
  Engine& engine = addOn().engines[static_cast<std::size_t>((serial - 1) % kEngineRing)];
  engine.HandOut(serial);
  return &engine;
}

}  // namespace

void InstallXRSound(const XRSoundOptions& options) {
  addOn().options = options;
  addOn().currentEngine = 0;
  Exports exports;
  if (options.exportsEngineRequest) {
    exports[kEngineRequest] = reinterpret_cast<void*>(&GetModuleXRSoundEngineInstance);
  }
  LoadLibrary(kLibraryName, exports);
}

void RemoveXRSound() {
  addOn().currentEngine = 0;
  UnloadLibrary(kLibraryName);
}

void EndXRSoundSession() { addOn().currentEngine = 0; }

int RequestXRSoundEngine(const char* moduleName) {
  AddOn& xr = addOn();
  int serial = 0;
  if (xr.options.handsOutEngine && moduleName) {
    if (xr.currentEngine == 0) {
      xr.currentEngine = ++xr.engineCount;
      xr.loaded.clear();
    }
    serial = xr.currentEngine;
  }
  Record(CallKind::Sound, std::string(kEngineRequest) + "(" + Quoted(moduleName) +
                              ") = " + (serial ? "engine" : "null"));
  return serial;
}

bool XRSoundLoadWav(int engine, int soundID, const char* fileName, int playbackType) {
  const bool readable = fileName && addOn().options.unreadableFile != fileName;
  return AnswerLoad(engine, soundID, fileName, playbackType, readable);
}

bool XRSoundRefuseLoad(int engine, int soundID, const char* fileName, int playbackType) {
  return AnswerLoad(engine, soundID, fileName, playbackType, false);
}

bool XRSoundPlayWav(int engine, int soundID, bool loop, float volume) {
  return Answer(
      engine,
      [&] {
        return "PlayWav(" + std::to_string(soundID) + ", " + Bool(loop) + ", " +
               FormatNumber(static_cast<double>(volume)) + ")";
      },
      addOn().loaded.count(soundID) != 0);
}

bool XRSoundStopWav(int engine, int soundID) {
  return Answer(
      engine, [&] { return "StopWav(" + std::to_string(soundID) + ")"; }, true);
}

void XRSoundOtherMethod(int engine, const std::string& call) {
  Alive(engine, call);
  RecordFault(call + ": a method of the XRSound engine that the module has no use for");
}

}  // namespace hostsim
