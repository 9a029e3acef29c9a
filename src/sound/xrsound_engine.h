// The sound engine that the XRSound add-on hands a module: a C++ object built by Microsoft's
// compiler, reached only through its table of virtual methods.
//
// The declaration must match the add-on's interface slot for slot: the methods in this order,
// none overloaded, with these argument and result types. GCC gives member functions the same
// convention as Microsoft's compiler (thiscall on x86, the x64 convention on x64) when they
// carry no attribute. The results stay typed bool: the add-on's code may leave garbage above
// AL, which only a bool result ignores.
//
// The class has external linkage on purpose: an interface that no translation unit could
// implement would let the compiler turn every virtual call into a call of nothing. The
// interface declares no destructor of its own (the add-on's virtual destructor comes after
// these slots), and the engine belongs to the add-on: it is never deleted here.
#pragma once

namespace xrsound {

// How a sound plays; the values are the add-on's, numbered from 1. Sounds of a module that is
// no vessel play as Global.
enum class PlaybackType : int { Global = 7 };

class Engine {
 public:
  virtual float GetVersion() const = 0;
  virtual bool LoadWav(int soundID, const char* fileName, PlaybackType type) = 0;
  virtual bool PlayWav(int soundID, bool loop, float volume) = 0;
  virtual bool StopWav(int soundID) = 0;
  // The rest of the interface, declared so that the table above keeps its place; never called.
  virtual bool IsWavPlaying(int soundID) = 0;
  virtual bool SetPaused(int soundID, bool paused) = 0;
  virtual bool IsPaused(int soundID) = 0;
  virtual bool SetDefaultSoundEnabled(int soundID, bool enabled) = 0;
  virtual bool GetDefaultSoundEnabled(int soundID) = 0;
  virtual bool SetDefaultSoundGroupFolder(int soundID, const char* folder) = 0;
  virtual const char* GetDefaultSoundGroupFolder(int soundID) const = 0;
  virtual bool IsDefaultSound(int soundID) const = 0;
  virtual bool IsDefaultSoundGroup(int soundID) const = 0;
  virtual bool IsDefaultSoundOrGroup(int soundID) const = 0;

 protected:
  ~Engine() = default;
};

}  // namespace xrsound
