// The fuzzer's byte format: a sequence of host events, each an opcode byte and its operands.
//
// Any string of bytes reads as some sequence of events: an opcode byte is taken modulo the
// number of opcodes, every choice byte modulo its number of choices, and the events end where
// the bytes run out, a half-read event included. Numbers (simulation times and slip readings)
// carry a tag byte, so that the special values and small moves in time come easily to the
// fuzzer's mutations:
//
//   tag 0  the 8 bytes of a double, little-endian       tag 4  the previous value again
//   tag 1  NaN       tag 2  +infinity  tag 3  -infinity  tag 5  previous + byte / 100
//   tag 6  previous - byte / 100                         tag 7  signed byte / 100
//   tag 8  signed byte * 1e306, for magnitudes whose products overflow
//
// "Previous" is the last simulation time for a step, and the vessel's last reading for a slip.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host_events {

enum class Opcode : std::uint8_t {
  Step,       // opcPreStep: number (simulation time)
  Close,      // opcCloseRenderViewport
  Init,       // InitModule
  Load,       // a fresh load of the module
  Focus,      // choice of Target: which object has the focus
  Slip,       // vessel choice, number: the reading that repeats from now on
  QueueSlip,  // vessel choice, number: one more reading after those queued
  Keys,       // byte: the keys held down, one bit a key of kKeys
  Sound,      // choice of library kind, 4-byte little-endian id that GetMFDId hands out
  Directory,  // choice of DirectoryChange: what another program does to the working directory
  XRSound,    // choice of XRSound kind: the add-on for the sessions that start from here on
  Switch,     // choice of Target: the focus moves there and the host tells the module at once,
              // as it does while the simulation is paused
  Notes,      // choice of annotation host: the host's annotations for the sessions from here on
  Count,
};

// The world each run starts with: three vessels and one object without a vessel interface.
constexpr std::array<const char*, 3> kVessels = {"A", "B", "C"};
constexpr const char* kObject = "Moon";

// Focus targets: 0 none, 1 the object, then the vessels.
constexpr int kFocusNone = 0;
constexpr int kFocusObject = 1;
constexpr int kFocusTargets = 2 + static_cast<int>(kVessels.size());

// Bit i of a Keys byte holds kKeys[i] down: Right Ctrl, F11, F12, Left Ctrl, Ctrl.
constexpr std::array<int, 5> kKeys = {0xA3, 0x7A, 0x7B, 0xA2, 0x11};

// The sound library: 0 absent, 1 complete, 2 + i lacking kEntryPoints[i].
constexpr std::array<const char*, 5> kEntryPoints = {
    "LoadMFDWaveOBSound3", "PlayMFDWaveOBSound3", "StopMFDWave3", "GetVersionOBSound3", "GetMFDId"};
constexpr int kSoundAbsent = 0;
constexpr int kSoundComplete = 1;
constexpr int kSoundKinds = 2 + static_cast<int>(kEntryPoints.size());

// The XRSound add-on: 0 absent, 1 handing out an engine, 2 without the engine request, 3 with a
// request that answers null, 4 + i with an engine that cannot read kVoiceFiles[i].
constexpr std::array<const char*, 4> kVoiceFiles = {
    "Sound/Yawkeep/yawkeep_off.wav", "Sound/Yawkeep/yawkeep_RCS.wav",
    "Sound/Yawkeep/yawkeep_rudderonly.wav", "Sound/Yawkeep/yawkeep_rudder&RCS.wav"};
constexpr int kXRSoundAbsent = 0;
constexpr int kXRSoundEngine = 1;
constexpr int kXRSoundWithoutRequest = 2;
constexpr int kXRSoundNull = 3;
constexpr int kXRSoundUnreadable = 4;
constexpr int kXRSoundKinds = kXRSoundUnreadable + static_cast<int>(kVoiceFiles.size());

// The host's annotations: 0 with graphics, 1 a console host (a null annotation), 2 without the
// annotation functions, 3 keeping its annotations past the session's close.
constexpr int kAnnotationHosts = 4;

enum class DirectoryChange : std::uint8_t {
  ForeignLine,   // another writer of the same log appends a line
  DirectoryLog,  // a directory takes the log file's place
  RemoveLog,     // the log file (or what stands in its place) is removed
  Count,
};

struct Event {
  Opcode opcode = Opcode::Init;
  int choice = 0;       // focus target, vessel, library or add-on kind, or directory change
  double number = 0.0;  // simulation time or slip reading, resolved against its previous value
  std::int32_t clientId = 0;
  std::uint8_t keys = 0;
};

// Reads events one at a time, keeping the previous values that tagged numbers refer to.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}
  // The next whole event; false when the bytes run out.
  bool Next(Event& event);

 private:
  bool Byte(std::uint8_t& value);
  bool Number(double previous, double& value);
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  double simt_ = 0.0;
  std::array<double, kVessels.size()> slips_{};
};

// Writes events in the same format; numbers as their 8 bytes, so that they read back exactly.
class Writer {
 public:
  void Step(double simt);
  void Close() { Begin(Opcode::Close); }
  void Init() { Begin(Opcode::Init); }
  void Load() { Begin(Opcode::Load); }
  void Focus(int target);
  void Switch(int target);
  void Slip(int vessel, double slip, bool queued);
  void Keys(std::uint8_t mask);
  void Sound(int kind, std::int32_t clientId);
  void Directory(DirectoryChange change);
  void XRSound(int kind);
  void Notes(int host);
  const std::string& bytes() const { return bytes_; }

 private:
  void Begin(Opcode opcode) { Byte(static_cast<int>(opcode)); }
  void Byte(int value) { bytes_.push_back(static_cast<char>(value)); }
  void Number(double value);
  std::string bytes_;
};

}  // namespace host_events
