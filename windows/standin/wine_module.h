// Yawkeep.dll as the stand-in Orbiter.exe loads and calls it under Wine.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hostsim/world.h"
#include "scenario/scenario.h"

namespace standin {

// The x87 precision control that the host leaves set while it calls the module.
enum class Precision {
  Unchanged,  // as the process started
  Lowered,    // 24 bits, as a graphics library that changed it for its own speed leaves it
};

class WineModule : public scenario::Module {
 public:
  // path: the DLL in the host's folder tree, relative to the working directory.
  WineModule(std::string path, Precision precision);
  ~WineModule() override;
  WineModule(const WineModule&) = delete;
  WineModule& operator=(const WineModule&) = delete;

  void Load() override;
  void InitModule() override;
  void PreStep(double simt, double simdt, double mjd) override;
  void CloseRenderViewport() override;

  // Every callback and the calls it made, one line each, in order.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  // What went wrong outside the scenario's expectations.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  template <typename Callback>
  void Call(const std::string& what, Callback callback);
  void Unload();

  std::string path_;
  Precision precision_;
  void* library_ = nullptr;
  void (*initModule_)(void*) = nullptr;
  void (*preStep_)(double, double, double) = nullptr;
  void (*closeRenderViewport_)() = nullptr;
  std::vector<std::string> transcript_;
  std::vector<std::string> problems_;
};

// What the stand-in host can see of the module's calls under Wine: its own functions and the
// stand-in sound library's. GetKeyState, GetModuleHandleA and GetProcAddress go to Wine.
const std::set<hostsim::CallKind>& ObservableKinds();

}  // namespace standin
