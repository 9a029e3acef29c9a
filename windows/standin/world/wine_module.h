// Yawkeep.dll as the stand-in Orbiter.exe loads and calls it under Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "callback_crash.h"
#include "hostsim/world.h"
#include "scenario/run.h"
#include "world_interface.h"

namespace standin {

// The x87 precision control that the host leaves set while it calls the module.
enum class Precision {
  Unchanged,  // as the process started
  Lowered,    // 24 bits, as a graphics library that changed it for its own speed leaves it
};

// What a load of a wave file that is not in the host's folder means.
enum class WaveFiles {
  Assumed,   // nothing: a folder laid out for the scenarios holds no voices
  Required,  // a fault: the folder is an installed add-on, which must hold every voice
};

// Runs the command line of the stand-in Orbiter.exe, its arguments after the program's name;
// the exit status of the run.
int RunStandIn(const std::vector<std::wstring>& arguments);

// Where the lines of a run's transcript go, one at a time as the calls come: "load" for every
// load of the module, then each callback and, indented by two spaces, each call it made.
using TranscriptLine = std::function<void(const std::string& line)>;
constexpr const char* kLoadLine = "load";

// How Orbiter.exe calls the module's callbacks, for every WineModule from here on.
void SetHost(const StandInHost& host);

class WineModule : public scenario::Module {
 public:
  // The module is loaded from Modules\Plugin\Yawkeep.dll below the working directory, as the
  // host does. soundLibraries holds the stand-in OrbiterSound.dll, one folder for each kind
  // that a scenario may ask for: complete, and without-NAME for one that lacks NAME; and the
  // stand-in XRSound.dll, in XRSound\complete and, without its engine request, in
  // XRSound\without-GetModuleXRSoundEngineInstance. With WaveFiles::Required, a load of a wave
  // file that the library does not find is refused with the result 0 (false for XRSound) and is
  // a problem of the callback that asked for it. Every line of the transcript goes to the given
  // function.
  WineModule(std::filesystem::path soundLibraries, Precision precision, WaveFiles waveFiles,
             TranscriptLine transcript);
  ~WineModule() override;
  WineModule(const WineModule&) = delete;
  WineModule& operator=(const WineModule&) = delete;

  // Loads the stand-in sound library from Modules\Plugin, as the host loads the real one
  // when it is activated, or takes it out of the process.
  void SetSoundLibrary(const scenario::SoundLibrary& library) override;
  // Loads the stand-in XRSound.dll from Modules\Plugin, or takes it out of the process; the
  // world answers its engine's calls as the scenario asks.
  void SetXRSound(const scenario::XRSoundLibrary& library) override;
  void Load() override;
  void InitModule() override;
  void PreStep(double simt, double simdt, double mjd) override;
  void CloseRenderViewport() override;
  // Not called when the module does not export opcFocusChanged, as a host calls no callback
  // that a plug-in lacks.
  void FocusChanged(void* newFocus, void* oldFocus) override;

  // What went wrong outside the scenario's expectations.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  template <typename Callback>
  void Call(const std::string& what, Callback callback);
  void Unload();
  void UnloadSoundLibrary();
  void UnloadXRSound();

  std::filesystem::path soundLibraries_;
  Precision precision_;
  TranscriptLine transcript_;
  void* library_ = nullptr;
  void* soundLibrary_ = nullptr;
  void* xrSound_ = nullptr;
  StandInInitModule initModule_ = nullptr;
  StandInPreStep preStep_ = nullptr;
  StandInCloseRenderViewport closeRenderViewport_ = nullptr;
  StandInFocusChanged focusChanged_ = nullptr;
  std::vector<std::string> problems_;
  // A crash ends the run with the sound libraries unloaded, so that their files can be removed.
  AtCrash unloadAtCrash_;
};

// The world's answer to a load whose file the stand-in sound library did not find below the
// working directory, as the WineModule that is loaded asks.
std::int32_t LoadMissingWave(std::int32_t id, std::int32_t slot, const char* fileName,
                             std::int32_t flag);

// The world's answer to a load through the stand-in XRSound engine, with the file looked for
// below the working directory first when the WineModule that is loaded requires the wave files.
std::int32_t LoadXRSoundWave(std::int32_t engine, std::int32_t soundID, const char* fileName,
                             std::int32_t playbackType);

// What the stand-in host can see of the module's calls under Wine: every kind. Its own
// functions and the stand-in sound libraries' answer to the world; the module's calls of
// GetKeyState, GetModuleHandleA and GetProcAddress go to Wine, traced on their way.
const std::set<hostsim::CallKind>& ObservableKinds();

}  // namespace standin
