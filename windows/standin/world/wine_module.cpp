#include "wine_module.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <windows.h>

#include "callback_crash.h"
#include "host_folder.h"
#include "hostsim/sound_library.h"
#include "module_imports.h"
#include "windows_error.h"

namespace standin {
namespace {

constexpr const char* kModulePath = "Modules\\Plugin\\Yawkeep.dll";
constexpr const char* kSoundLibraryPath = "Modules\\Plugin\\OrbiterSound.dll";
constexpr const wchar_t* kSoundLibraryPathW = L"Modules\\Plugin\\OrbiterSound.dll";
constexpr const char* kSoundLibraryName = "OrbiterSound.dll";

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

template <typename Function>
Function Callback(HMODULE library, const char* name) {
  FARPROC entry = GetProcAddress(library, name);
  if (!entry) {
    throw std::runtime_error(std::string("the module does not export ") + name);
  }
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace

void SetHost(const StandInHost& calls) { host = calls; }

WineModule::WineModule(std::filesystem::path soundLibraries, Precision precision, WaveFiles waves,
                       TranscriptLine transcript)
    : soundLibraries_(std::move(soundLibraries)),
      precision_(precision),
      transcript_(std::move(transcript)),
      unloadAtCrash_([this] { UnloadSoundLibrary(); }) {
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
  refusedWaves.push_back(fileName ? "\"" + std::string(fileName) + "\"" : "null");
  return hostsim::RefuseWaveLoad(id, slot, fileName, flag);
}

WineModule::~WineModule() {
  Unload();
  UnloadSoundLibrary();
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

// The library in the process answers the module's look-ups; the world behind it answers its
// calls. Both are told the same: which entry point is missing, and which id to hand out.
void WineModule::SetSoundLibrary(const scenario::SoundLibrary& library) {
  UnloadSoundLibrary();
  scenario::PutInWorld(library);
  if (!library.loaded) {
    return;
  }
  namespace fs = std::filesystem;
  const std::string kind =
      library.missingEntry.empty() ? "complete" : "without-" + library.missingEntry;
  const fs::path file = soundLibraries_ / kind / "OrbiterSound.dll";
  if (soundLibraries_.empty() || !fs::exists(file)) {
    throw std::runtime_error("no stand-in sound library of the kind " + kind +
                             (soundLibraries_.empty() ? " (no --sound folder)" : ""));
  }
  if (!CopyFileW(file.c_str(), kSoundLibraryPathW, FALSE)) {
    throw std::runtime_error("cannot copy " + file.u8string() + ": " + LastWindowsError());
  }
  NoteWrittenByRun(kSoundLibraryPath);
  soundLibrary_ = LoadLibraryW(kSoundLibraryPathW);
  if (!soundLibrary_) {
    throw std::runtime_error(std::string("LoadLibrary(") + kSoundLibraryPath +
                             ") failed: " + LastWindowsError());
  }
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

template <typename Callback>
void WineModule::Call(const std::string& what, Callback callback) {
  if (!library_) {
    throw std::runtime_error(what + " before the module was loaded");
  }
  HandOverKeyboard();
  const std::uint16_t hostWord = X87ControlWord();
  const std::uint16_t callbackWord =
      precision_ == Precision::Lowered ? hostWord & ~kPrecisionControl : hostWord;
  SetX87ControlWord(callbackWord);
  if (X87ControlWord() != callbackWord) {
    problems_.push_back(what + ": the x87 control word did not take " + Hex(callbackWord));
  }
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
  for (const hostsim::Call& call : hostsim::Trace()) {
    transcript_("  " + call.text);
  }
}

const std::set<hostsim::CallKind>& ObservableKinds() {
  using hostsim::CallKind;
  static const std::set<CallKind> kinds = {CallKind::Focus, CallKind::Slip,   CallKind::Key,
                                           CallKind::Level, CallKind::Module, CallKind::Sound};
  return kinds;
}

}  // namespace standin
