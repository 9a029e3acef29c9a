// The stand-in host's world: scriptable focus objects and vessels, key states and loaded
// libraries, and the trace of every call that the module makes into it.
//
// This part is portable C++: the Linux seam stubs and, under Wine, StandInWorld.dll, to which
// the stand-in Orbiter.exe passes the module's calls, both answer them through it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

// Which kind of call a trace line records; scenarios choose the kinds they compare.
// Annotation: the host's annotation functions and their look-up in the host's module.
enum class CallKind { Focus, Slip, Key, Level, Module, Sound, Annotation };

struct Call {
  CallKind kind;
  std::string text;
};

// ---- Scripting the world ----

// An empty world: no objects, no focus, every key up, no library loaded, an empty trace, and a
// host with graphics that has handed out no annotation.
void ResetWorld();

// A vessel: an object with a vessel interface. Its slip readings come from a queue; the last
// reading in the queue repeats once the others are used up. A new vessel reads 0.0.
void AddVessel(const std::string& name);
// A focus object that has no vessel interface.
void AddObject(const std::string& name);
void QueueSlip(const std::string& vessel, double slip);
// Drops the vessel's queued readings, leaving the given one to repeat.
void SetSlip(const std::string& vessel, double slip);
// The object that has the focus; an empty name gives the focus to none.
void SetFocus(const std::string& name);
// The handle of the object that has the focus, null for none, as FocusObject answers it but
// recording nothing: for the host's own look at the focus between steps.
void* FocusHandle();

// The level that the module last set on a vessel's thruster group or control surface, traced
// or not; none while it has set none or there is no such vessel. Groups 0 to 15 and surfaces 0
// to 7 are kept.
std::optional<double> ThrusterGroupLevel(const std::string& vessel, int group);
std::optional<double> ControlSurfaceLevel(const std::string& vessel, int surface);

void SetKeyDown(int virtualKey, bool down);
// The key's toggle state, which Windows keeps for every key: on after an odd number of presses,
// whether the key is up or down.
void SetKeyToggled(int virtualKey, bool toggled);
// Every key up and not toggled.
void ReleaseAllKeys();
// Whether the key is held down, and whether it is toggled. Record nothing: for a host that
// hands the whole keyboard state over before each callback rather than answering each query.
bool KeyHeld(int virtualKey);
bool KeyToggled(int virtualKey);

// A library in the process, with its exported functions by name.
using Exports = std::map<std::string, void*>;
void LoadLibrary(const std::string& name, const Exports& exports);
void UnloadLibrary(const std::string& name);
// A function that a library in the world exports; null when there is none. Records nothing:
// for a stand-in library in a real process that passes its calls on to the world.
void* LibraryExport(const std::string& library, const std::string& name);

// ---- The trace ----

void Record(CallKind kind, std::string text);
const std::vector<Call>& Trace();
// Clears the faults too.
void ClearTrace();
// What a stand-in saw the module do that no host allows, whatever kinds of call are traced:
// a call on an XRSound engine that its session's end destroyed, for instance. Kept like the
// trace, and recorded with tracing off too.
void RecordFault(std::string what);
const std::vector<std::string>& Faults();
// With tracing off no call is formatted or stored (for benchmarks).
void SetTracing(bool on);
bool Tracing();

// Every level call since the trace was last cleared, with the level as the very double the
// module passed: for checks that reason about values rather than text. Kept like the trace.
enum class Actuator { ThrusterGroup, ControlSurface };
struct LevelCall {
  std::string vessel;
  Actuator actuator;
  int number;  // the thruster group or control surface type the module passed
  double level;
};
const std::vector<LevelCall>& LevelCalls();

// Shortest text that reads back as the same double.
std::string FormatNumber(double value);
// Names of the virtual keys the scenarios use ("RCONTROL", "F11", ...); a number otherwise.
std::string KeyName(int virtualKey);
// The virtual-key code of a name that KeyName gives; -1 for an unknown name.
int KeyCode(const std::string& name);

// ---- The host's answers to the module ----
// Vessel interfaces are opaque pointers here; the seam stubs cast them to VESSEL.

void* FocusObject();
void* VesselInterface(void* object);
double SlipAngle(const void* vessel);
void SetThrusterGroupLevel(const void* vessel, int group, double level);
void SetControlSurfaceLevel(const void* vessel, int surface, double level);
// As Windows answers GetKeyState: the high-order bit while the key is down, bit 0 while it is
// toggled.
short KeyState(int virtualKey);
void* ModuleHandle(const char* name);
void* ProcAddress(void* module, const char* name);

// Name of a library handle that ModuleHandle gave, for trace lines.
std::string ModuleName(const void* module);
// Name of an object handle that FocusObject gave, "null" for none, for trace lines.
std::string ObjectName(const void* object);

}  // namespace hostsim
