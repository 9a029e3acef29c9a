// What StandInWorld.dll exports: the run itself, which Orbiter.exe hands control to, and the
// stand-in world's answers to the host's functions, which Orbiter.exe's VESSEL class and free
// functions pass their calls on to; beside them, the world's sound libraries, for the stand-in
// OrbiterSound.dll and the stand-in XRSound.dll.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <windows.h>

#include "callback_crash.h"
#include "hostsim/annotations.h"
#include "hostsim/world.h"
#include "hostsim/xrsound_library.h"
#include "wine_module.h"
#include "world_interface.h"

extern "C" {

// Orbiter.exe has no C run-time library to read its command line. The one that Windows keeps
// is in wide characters; the __argv that msvcrt.dll splits it into is in the ANSI code page,
// which has no letters for most names beyond ASCII.
void StandInRun(const StandInHost* host) {
  standin::ReportCrashes();
  standin::ReportInterrupts();
  standin::SetHost(*host);
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; words && i < count; ++i) {
    arguments.emplace_back(words[i]);
  }
  LocalFree(words);
  const int status = standin::RunStandIn(arguments);
  std::cout.flush();
  std::exit(status);
}

void* StandInFocusObject() { return hostsim::FocusObject(); }

void* StandInVesselInterface(void* object) { return hostsim::VesselInterface(object); }

double StandInSlipAngle(const void* vessel) { return hostsim::SlipAngle(vessel); }

void StandInSetThrusterGroupLevel(const void* vessel, int group, double level) {
  hostsim::SetThrusterGroupLevel(vessel, group, level);
}

void StandInSetControlSurfaceLevel(const void* vessel, int surface, double level) {
  hostsim::SetControlSurfaceLevel(vessel, surface, level);
}

void* StandInCreateAnnotation(std::int32_t exclusive, double size, const double* colour) {
  return hostsim::CreateAnnotation(exclusive != 0, size, colour);
}

void StandInAnnotationSetText(void* note, const char* text) {
  hostsim::AnnotationSetText(note, text);
}

void StandInAnnotationSetPos(void* note, double x1, double y1, double x2, double y2) {
  hostsim::AnnotationSetPos(note, x1, y1, x2, y2);
}

void StandInAnnotationSetSize(void* note, double size) { hostsim::AnnotationSetSize(note, size); }

void StandInAnnotationSetColour(void* note, const double* colour) {
  hostsim::AnnotationSetColour(note, colour);
}

std::int32_t StandInDelAnnotation(void* note) { return hostsim::DelAnnotation(note) ? 1 : 0; }

void StandInEndAnnotationSession() { hostsim::EndAnnotationSession(); }

void* StandInSoundEntry(const char* name) {
  return hostsim::LibraryExport("OrbiterSound.dll", name);
}

std::int32_t StandInMissingWave(std::int32_t id, std::int32_t slot, const char* fileName,
                                std::int32_t flag) {
  return standin::LoadMissingWave(id, slot, fileName, flag);
}

std::int32_t StandInXRSoundEngineRequest(const char* moduleName) {
  return hostsim::RequestXRSoundEngine(moduleName);
}

std::int32_t StandInXRSoundLoadWav(std::int32_t engine, std::int32_t soundID, const char* fileName,
                                   std::int32_t playbackType) {
  return standin::LoadXRSoundWave(engine, soundID, fileName, playbackType);
}

std::int32_t StandInXRSoundPlayWav(std::int32_t engine, std::int32_t soundID, std::int32_t loop,
                                   std::uint32_t volumeBits) {
  float volume;
  static_assert(sizeof volume == sizeof volumeBits, "a float of 32 bits");
  std::memcpy(&volume, &volumeBits, sizeof volume);
  return hostsim::XRSoundPlayWav(engine, soundID, loop != 0, volume);
}

std::int32_t StandInXRSoundStopWav(std::int32_t engine, std::int32_t soundID) {
  return hostsim::XRSoundStopWav(engine, soundID);
}

void StandInXRSoundOtherMethod(std::int32_t engine, const char* method,
                               const std::int32_t* soundID) {
  hostsim::XRSoundOtherMethod(
      engine, std::string(method) + "(" + (soundID ? std::to_string(*soundID) : "") + ")");
}

}  // extern "C"
