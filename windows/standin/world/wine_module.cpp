#include "wine_module.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <windows.h>

#include "callback_crash.h"
#include "host_folder.h"
#include "hostsim/sound_library.h"
#include "hostsim/xrsound_library.h"
#include "module_imports.h"
#include "windows_error.h"

namespace standin {
namespace {

constexpr const char* kModulePath = "Modules\\Plugin\\Yawkeep.dll";
constexpr const char* kSoundLibraryPath = "Modules\\Plugin\\OrbiterSound.dll";
constexpr const char* kSoundLibraryName = "OrbiterSound.dll";
constexpr const char* kXRSoundPath = "Modules\\Plugin\\XRSound.dll";

constexpr std::uint16_t kPrecisionControl = 0x0300;  // bits 8 and 9; 00 is 24 bits

std::uint16_t X87ControlWord() {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetX87ControlWord(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

std::string Hex(std::uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
  return text;
}

// Orbiter.exe's calls of the callbacks.
StandInHost host = {};

// How loads of missing wave files are taken, and the files of those refused since the last
// callback, quoted as in the trace.
WaveFiles waveFiles = WaveFiles::Assumed;
std::vector<std::string> refusedWaves;

// The scenario's keys become the thread's keyboard state, which the module's GetKeyState reads:
// bit 0x80 while a key is down, bit 0x01 while it is toggled. GetKeyState must then give what
// Windows gives, the high-order bit and bit 0, or a scenario's toggled keys would test nothing.
void HandOverKeyboard() {
  BYTE keys[256] = {};
  for (int key = 0; key < 256; ++key) {
    keys[key] = (hostsim::KeyHeld(key) ? 0x80 : 0x00) | (hostsim::KeyToggled(key) ? 0x01 : 0x00);
  }
  if (!SetKeyboardState(keys)) {
    throw std::runtime_error("SetKeyboardState failed: " + LastWindowsError());
  }
  for (int key = 0; key < 256; ++key) {
    if (keys[key] == 0) {
      continue;
    }
    const SHORT state = GetKeyState(key);
    if ((state < 0) != hostsim::KeyHeld(key) ||
        ((state & 0x0001) != 0) != hostsim::KeyToggled(key)) {
      throw std::runtime_error("GetKeyState(" + hostsim::KeyName(key) + ") = " +
                               Hex(static_cast<std::uint16_t>(state)) + " after SetKeyboardState");
    }
  }
}

// A callback that the module exports; null when it does not.
template <typename Function>
Function OptionalCallback(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

template <typename Function>
Function Callback(HMODULE library, const char* name) {
  Function entry = OptionalCallback<Function>(library, name);
  if (!entry) {
    throw std::runtime_error(std::string("the module does not export ") + name);
  }
  return entry;
}

// Copies a stand-in library of the kind to where the host loads the real one from, and loads it
// there: below Modules\Plugin, where the module's look-up by name finds it. The copy is checked
// whole, and is the run's own, to be removed as the run ends.
HMODULE LoadIntoPlugins(const std::filesystem::path& libraries, const std::filesystem::path& kind,
                        const char* path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path file = libraries / kind / target.filename();
  if (libraries.empty()) {
    throw std::runtime_error("no stand-in library " + (kind / file.filename()).u8string() +
                             " (no --sound folder)");
  }
  if (!fs::exists(file)) {
    throw std::runtime_error("no stand-in library " + (kind / file.filename()).u8string() +
                             " in --sound " + libraries.u8string());
  }
  CopyWhole(file, target);
  NoteWrittenByRun(path);
  HMODULE library = LoadLibraryW(target.c_str());
  if (!library) {
    throw std::runtime_error(std::string("LoadLibrary(") + path +
                             ") failed: " + LastWindowsError());
  }
  return library;
}

// Whether the wave file is where a sound library would open it: a file, not a folder, at the
// path taken relative to the working directory.
bool WaveFileFound(const char* fileName) {
  if (!fileName) {
    return false;
  }
  const DWORD attributes = GetFileAttributesA(fileName);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A wave file that the sound library did not find, for the callback's problems.
void RefuseWave(const char* fileName) {
  refusedWaves.push_back(fileName ? "\"" + std::string(fileName) + "\"" : "null");
}

}  // namespace

void SetHost(const StandInHost& calls) { host = calls; }

WineModule::WineModule(std::filesystem::path soundLibraries, Precision precision, WaveFiles waves,
                       TranscriptLine transcript)
    : soundLibraries_(std::move(soundLibraries)),
      precision_(precision),
      transcript_(std::move(transcript)),
      unloadAtCrash_([this] {
        UnloadSoundLibrary();
        UnloadXRSound();
      }) {
  waveFiles = waves;
  refusedWaves.clear();
}

std::int32_t LoadMissingWave(std::int32_t id, std::int32_t slot, const char* fileName,
                             std::int32_t flag) {
  if (waveFiles == WaveFiles::Assumed) {
    using Load = std::int32_t (*)(std::int32_t, std::int32_t, const char*, std::int32_t);
    void* load = hostsim::LibraryExport(kSoundLibraryName, "LoadMFDWaveOBSound3");
    if (load) {
      return reinterpret_cast<Load>(load)(id, slot, fileName, flag);
    }
  }
  RefuseWave(fileName);
  return hostsim::RefuseWaveLoad(id, slot, fileName, flag);
}

std::int32_t LoadXRSoundWave(std::int32_t engine, std::int32_t soundID, const char* fileName,
                             std::int32_t playbackType) {
  if (waveFiles == WaveFiles::Required && !WaveFileFound(fileName)) {
    RefuseWave(fileName);
    return hostsim::XRSoundRefuseLoad(engine, soundID, fileName, playbackType);
  }
  return hostsim::XRSoundLoadWav(engine, soundID, fileName, playbackType);
}

WineModule::~WineModule() {
  Unload();
  UnloadSoundLibrary();
  UnloadXRSound();
}

void WineModule::Unload() {
  if (library_) {
    FreeLibrary(static_cast<HMODULE>(library_));
    library_ = nullptr;
    NoteLogOfTheRun();
  }
}

void WineModule::UnloadSoundLibrary() {
  if (soundLibrary_) {
    FreeLibrary(static_cast<HMODULE>(soundLibrary_));
    soundLibrary_ = nullptr;
  }
}

void WineModule::UnloadXRSound() {
  if (xrSound_) {
    FreeLibrary(static_cast<HMODULE>(xrSound_));
    xrSound_ = nullptr;
  }
}

// The library in the process answers the module's look-ups; the world behind it answers its
// calls. Both are told the same: which entry point is missing, and which id to hand out.
void WineModule::SetSoundLibrary(const scenario::SoundLibrary& library) {
  UnloadSoundLibrary();
  scenario::PutInWorld(library);
  if (!library.loaded) {
    return;
  }
  const std::string kind =
      library.missingEntry.empty() ? "complete" : "without-" + library.missingEntry;
  soundLibrary_ = LoadIntoPlugins(soundLibraries_, kind, kSoundLibraryPath);
}

// The library in the process lacks the engine request or has it; the world behind it hands out
// an engine or null and answers the engine's calls.
void WineModule::SetXRSound(const scenario::XRSoundLibrary& library) {
  UnloadXRSound();
  scenario::PutInWorld(library);
  if (!library.loaded) {
    return;
  }
  const std::string kind =
      library.exportsEngineRequest ? "complete" : "without-GetModuleXRSoundEngineInstance";
  xrSound_ =
      LoadIntoPlugins(soundLibraries_, std::filesystem::path("XRSound") / kind, kXRSoundPath);
}

// Unloading the last reference and loading again gives the module fresh data, as a new
// simulator run would.
void WineModule::Load() {
  Unload();
  transcript_(kLoadLine);
  HMODULE library = LoadLibraryA(kModulePath);
  if (!library) {
    throw std::runtime_error(std::string("LoadLibrary(") + kModulePath +
                             ") failed: " + LastWindowsError());
  }
  library_ = library;
  const std::vector<std::string> unbound = UnboundImports(library);
  if (!unbound.empty()) {
    std::string names;
    for (const std::string& name : unbound) {
      names += "\n  " + name;
    }
    throw std::runtime_error(
        std::string("LoadLibrary(") + kModulePath +
        ") fails on Windows: the module imports what is not exported:" + names);
  }
  TraceWindowsCalls(library);
  initModule_ = Callback<StandInInitModule>(library, "InitModule");
  preStep_ = Callback<StandInPreStep>(library, "opcPreStep");
  closeRenderViewport_ = Callback<StandInCloseRenderViewport>(library, "opcCloseRenderViewport");
  focusChanged_ = OptionalCallback<StandInFocusChanged>(library, "opcFocusChanged");
}

void WineModule::InitModule() {
  Call("InitModule", [this] { host.initModule(initModule_, library_); });
}

void WineModule::PreStep(double simt, double simdt, double mjd) {
  Call("opcPreStep(" + hostsim::FormatNumber(simt) + ")",
       [&] { host.preStep(preStep_, simt, simdt, mjd); });
}

void WineModule::CloseRenderViewport() {
  Call("opcCloseRenderViewport", [this] { host.closeRenderViewport(closeRenderViewport_); });
}

void WineModule::FocusChanged(void* newFocus, void* oldFocus) {
  if (library_ && !focusChanged_) {
    return;
  }
  Call("opcFocusChanged(" + hostsim::ObjectName(newFocus) + ", " + hostsim::ObjectName(oldFocus) +
           ")",
       [&] { host.focusChanged(focusChanged_, newFocus, oldFocus); });
}

template <typename Callback>
void WineModule::Call(const std::string& what, Callback callback) {
  if (!library_) {
    throw std::runtime_error(what + " before the module was loaded");
  }
  // Between two callbacks the run is in the stand-in's hands: the place to stop.
  StopIfInterrupted();
  HandOverKeyboard();
  const std::uint16_t hostWord = X87ControlWord();
  const std::uint16_t callbackWord =
      precision_ == Precision::Lowered ? hostWord & ~kPrecisionControl : hostWord;
  SetX87ControlWord(callbackWord);
  if (X87ControlWord() != callbackWord) {
    problems_.push_back(what + ": the x87 control word did not take " + Hex(callbackWord));
  }
  // The runner clears the trace once an action, and a step may call opcFocusChanged before
  // opcPreStep: the transcript takes this callback's calls only.
  const std::size_t tracedBefore = hostsim::Trace().size();
  {
    const CallbackInProgress inProgress(what);
    callback();
  }
  const std::uint16_t leftWord = X87ControlWord();
  SetX87ControlWord(hostWord);
  for (const std::string& wave : refusedWaves) {
    problems_.push_back(what + ": the sound library finds no wave file " + wave + " in " +
                        std::filesystem::current_path().u8string());
  }
  refusedWaves.clear();
  if (leftWord != callbackWord) {
    problems_.push_back(what + ": the module changed the x87 control word from " +
                        Hex(callbackWord) + " to " + Hex(leftWord));
  }
  transcript_(what);
  const std::vector<hostsim::Call>& trace = hostsim::Trace();
  for (std::size_t at = tracedBefore; at < trace.size(); ++at) {
    transcript_("  " + trace[at].text);
  }
}

const std::set<hostsim::CallKind>& ObservableKinds() {
  using hostsim::CallKind;
  static const std::set<CallKind> kinds = {CallKind::Focus,     CallKind::Slip,   CallKind::Key,
                                           CallKind::Level,     CallKind::Module, CallKind::Sound,
                                           CallKind::Annotation};
  return kinds;
}

}  // namespace standin
