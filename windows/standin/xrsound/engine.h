// The engine of the stand-in XRSound.dll: the add-on's interface as its modules reach it, a C++
// class built by clang for Microsoft's binary interface, so that the table of virtual methods,
// the member-function convention (__thiscall on x86, the x64 convention on x64) and the places
// of the floats (GetVersion's result in ST(0) on x86, PlayWav's volume in XMM3 on x64) come from
// a Microsoft-ABI compiler. Declared here on its own, method for method in the add-on's order;
// the module's own declaration is never used for it.
//
// Every method passes its call on to the stand-in world in StandInWorld.dll, with the serial
// number of the session that the engine was handed out in; the world records the call, and a
// call on an engine of a session that has ended as a fault.
#pragma once

#include <stdint.h>

namespace xrsound_standin {

// XRSound's sound types: an int-sized enumeration numbered from 1.
enum class PlaybackType : int {};

// A bool result as code built by Microsoft's compiler may return it: valid in AL only, with
// whatever the method left above it. The methods return a 32-bit value in place of bool, in
// the same register, whose bits above AL hold a pattern, so that a caller that reads more than
// AL takes false for true.
using BoolInAL = uint32_t;

class Engine {
 public:
  // Constant, so that the ring of engines needs no constructor at run time: the DLL has no C
  // run-time library to run one.
  constexpr Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Makes this the engine that the world knows by the serial number.
  void HandOut(int32_t serial) { serial_ = serial; }

  virtual float GetVersion() const;
  virtual BoolInAL LoadWav(int soundID, const char* fileName, PlaybackType type);
  virtual BoolInAL PlayWav(int soundID, bool loop, float volume);
  virtual BoolInAL StopWav(int soundID);
  virtual BoolInAL IsWavPlaying(int soundID);
  virtual BoolInAL SetPaused(int soundID, bool paused);
  virtual BoolInAL IsPaused(int soundID);
  virtual BoolInAL SetDefaultSoundEnabled(int soundID, bool enabled);
  virtual BoolInAL GetDefaultSoundEnabled(int soundID);
  virtual BoolInAL SetDefaultSoundGroupFolder(int soundID, const char* folder);
  virtual const char* GetDefaultSoundGroupFolder(int soundID) const;
  virtual BoolInAL IsDefaultSound(int soundID) const;
  virtual BoolInAL IsDefaultSoundGroup(int soundID) const;
  virtual BoolInAL IsDefaultSoundOrGroup(int soundID) const;
  // The add-on's later methods and its destructor follow these slots; no module of this
  // interface's version calls them, and the engines here are never destroyed.

 private:
  BoolInAL Other(const char* method, int soundID) const;

  int32_t serial_ = 0;
};

}  // namespace xrsound_standin
