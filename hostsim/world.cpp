/*
 * Holds one global world of objects, libraries and key states, which the scripting functions set
 * up and the module's calls then read or change. Handles given out are plain pointers to records
 * in it and are cast back unchecked, so they must come from here and their record must still
 * exist. An answer is worked out before it is traced, so switching tracing off leaves the results
 * the same. Nothing is locked: concurrent calls need outside synchronisation.
 */
#include "hostsim/world.h"

#include "hostsim/annotations.h"

#include <array>
#include <charconv>
#include <deque>
#include <memory>
#include <utility>

namespace hostsim {
namespace {

// Fixed arrays rather than maps, so that setting a level never allocates.
using KeptLevels = std::array<std::optional<double>, 16>;
using KeptSurfaceLevels = std::array<std::optional<double>, 8>;

// Its address is the vessel handle. The slips must never be empty, since SlipAngle reads the front
// unchecked: the queue starts with one reading, and SlipAngle leaves the last one in place.
struct VesselInterfaceRecord {
  std::string name;
  std::deque<double> slips{0.0};
  KeptLevels groupLevels{};
  KeptSurfaceLevels surfaceLevels{};
};

// Its address is the object handle, distinct from the vessel's. Holding the vessel by pointer lets
// AddVessel give an existing object an interface later without changing the object's handle.
struct ObjectRecord {
  std::string name;
  std::unique_ptr<VesselInterfaceRecord> vessel;  // null for an object that is no vessel
};

struct LibraryRecord {
  std::string name;
  Exports exports;
};

struct World {
  std::deque<ObjectRecord> objects;  // a deque keeps handles stable as objects are added
  ObjectRecord* focus = nullptr;
  std::map<int, bool> keysDown;
  std::map<int, bool> keysToggled;
  std::deque<LibraryRecord> libraries;
  std::vector<Call> trace;
  std::vector<LevelCall> levels;
  std::vector<std::string> faults;
  bool tracing = true;
};

// Built on first use, so code that runs during static initialisation can already call in.
World& world() {
  static World instance;
  return instance;
}

ObjectRecord* FindObject(const std::string& name) {
  for (ObjectRecord& object : world().objects) {
    if (object.name == name) {
      return &object;
    }
  }
  return nullptr;
}

// Creates what is missing, so a script may name a vessel it never added; a plain object of that
// name gains a vessel interface. The second look-up is needed because the first may have given
// null.
VesselInterfaceRecord& FindVessel(const std::string& name) {
  ObjectRecord* object = FindObject(name);
  if (!object || !object->vessel) {
    AddVessel(name);
    object = FindObject(name);
  }
  return *object->vessel;
}

// The kept level of a group or surface number; null for a number that is not kept.
template <typename Levels>
auto* KeptLevel(Levels& levels, int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index. With 16 groups, 15
  // is the last number kept and 16 gives null.
  return index >= 0 && index < static_cast<int>(levels.size())
             ? &levels[static_cast<std::size_t>(index)]
             : nullptr;
}

// A number outside the array and one whose level was never set both give an empty optional;
// callers can't tell them apart.
template <typename Levels>
std::optional<double> LevelOf(const Levels& levels, int index) {
  const std::optional<double>* level = KeptLevel(levels, index);
  return level ? *level : std::nullopt;
}

// Removing const is allowed because the records are created non-const; the const only comes from
// the signatures the calls pass through.
VesselInterfaceRecord& VesselRecord(const void* vessel) {
  return *const_cast<VesselInterfaceRecord*>(static_cast<const VesselInterfaceRecord*>(vessel));
}

const std::string& VesselName(const void* vessel) {
  return static_cast<const VesselInterfaceRecord*>(vessel)->name;
}

// A key never set counts as false. Using find rather than operator[] keeps a mere query from
// adding an entry.
bool IsSet(const std::map<int, bool>& keys, int virtualKey) {
  const auto it = keys.find(virtualKey);
  return it != keys.end() && it->second;
}

const std::map<int, std::string>& KeyNames() {
  static const std::map<int, std::string> names = {
      {0x11, "CONTROL"}, {0x7A, "F11"}, {0x7B, "F12"}, {0xA2, "LCONTROL"}, {0xA3, "RCONTROL"}};
  return names;
}

}  // namespace

void ResetWorld() {
  // Saved because a new World has tracing on, which would undo an earlier SetTracing(false). The
  // assignment below destroys every record, so handles from before the reset must not be used
  // again.
  const bool tracing = world().tracing;
  world() = World{};
  world().tracing = tracing;
  // The annotations are kept outside World, so replacing it does not reset them.
  ResetAnnotations();
}

void AddVessel(const std::string& name) {
  ObjectRecord* object = FindObject(name);
  if (!object) {
    world().objects.push_back(ObjectRecord{name, nullptr});
    object = &world().objects.back();
  }
  // Adding a vessel that exists changes nothing: its readings and kept levels stay.
  if (!object->vessel) {
    object->vessel = std::make_unique<VesselInterfaceRecord>();
    object->vessel->name = name;
  }
}

void AddObject(const std::string& name) {
  if (!FindObject(name)) {
    world().objects.push_back(ObjectRecord{name, nullptr});
  }
}

void QueueSlip(const std::string& vessel, double slip) {
  VesselInterfaceRecord& record = FindVessel(vessel);
  // Goes behind what is queued, including a new vessel's initial 0.0: after QueueSlip of 0.2 on a
  // new vessel the readings are 0.0, 0.2, 0.2 and so on. SetSlip avoids the leading zero.
  record.slips.push_back(slip);
}

void SetSlip(const std::string& vessel, double slip) {
  VesselInterfaceRecord& record = FindVessel(vessel);
  record.slips.assign(1, slip);
}

void SetFocus(const std::string& name) {
  if (name.empty()) {
    world().focus = nullptr;
    return;
  }
  ObjectRecord* object = FindObject(name);
  // An unknown name becomes a vessel, while a known object is focused as it is. To focus something
  // without a vessel interface, call AddObject first.
  if (!object) {
    AddVessel(name);
    object = FindObject(name);
  }
  world().focus = object;
}

void* FocusHandle() { return world().focus; }

std::optional<double> ThrusterGroupLevel(const std::string& vessel, int group) {
  const ObjectRecord* object = FindObject(vessel);
  // Looks up without FindVessel, so asking about an unknown vessel does not create it.
  return object && object->vessel ? LevelOf(object->vessel->groupLevels, group) : std::nullopt;
}

std::optional<double> ControlSurfaceLevel(const std::string& vessel, int surface) {
  const ObjectRecord* object = FindObject(vessel);
  return object && object->vessel ? LevelOf(object->vessel->surfaceLevels, surface) : std::nullopt;
}

void SetKeyDown(int virtualKey, bool down) { world().keysDown[virtualKey] = down; }

void SetKeyToggled(int virtualKey, bool toggled) { world().keysToggled[virtualKey] = toggled; }

void ReleaseAllKeys() {
  world().keysDown.clear();
  world().keysToggled.clear();
}

bool KeyHeld(int virtualKey) { return IsSet(world().keysDown, virtualKey); }

bool KeyToggled(int virtualKey) { return IsSet(world().keysToggled, virtualKey); }

void LoadLibrary(const std::string& name, const Exports& exports) {
  // Removing the old record first keeps names unique, which the look-ups by name rely on.
  UnloadLibrary(name);
  world().libraries.push_back(LibraryRecord{name, exports});
}

void UnloadLibrary(const std::string& name) {
  auto& libraries = world().libraries;
  for (auto it = libraries.begin(); it != libraries.end(); ++it) {
    if (it->name == name) {
      // Erasing from a deque can move or invalidate the other records too, so handles of any
      // library have to be looked up again afterwards. The loop must also end here, as its
      // iterator is no longer valid.
      libraries.erase(it);
      return;
    }
  }
}

void* LibraryExport(const std::string& library, const std::string& name) {
  for (const LibraryRecord& record : world().libraries) {
    if (record.name == library) {
      const auto it = record.exports.find(name);
      return it != record.exports.end() ? it->second : nullptr;
    }
  }
  return nullptr;
}

void Record(CallKind kind, std::string text) {
  if (world().tracing) {
    world().trace.push_back(Call{kind, std::move(text)});
  }
}

const std::vector<Call>& Trace() { return world().trace; }

void ClearTrace() {
  world().trace.clear();
  world().levels.clear();
  world().faults.clear();
}

// Does not ask for the tracing flag, unlike Record.
void RecordFault(std::string what) { world().faults.push_back(std::move(what)); }

const std::vector<std::string>& Faults() { return world().faults; }

const std::vector<LevelCall>& LevelCalls() { return world().levels; }

void SetTracing(bool on) { world().tracing = on; }

bool Tracing() { return world().tracing; }

std::string FormatNumber(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 always suffice and the
  // conversion can't run out of room. to_chars writes no terminating null; result.ptr marks the
  // end.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string KeyName(int virtualKey) {
  const auto it = KeyNames().find(virtualKey);
  // A key without a name gives its decimal code, such as "65". KeyCode does not reverse that: it
  // answers -1 for "65".
  return it != KeyNames().end() ? it->second : std::to_string(virtualKey);
}

int KeyCode(const std::string& name) {
  for (const auto& [code, keyName] : KeyNames()) {
    if (keyName == name) {
      return code;
    }
  }
  return -1;
}

void* FocusObject() {
  ObjectRecord* focus = world().focus;
  // Record tests the flag as well; testing it here avoids building the text at all, which the
  // other answers below do too.
  if (Tracing()) {
    Record(CallKind::Focus, "oapiGetFocusObject() = " + ObjectName(focus));
  }
  return focus;
}

void* VesselInterface(void* object) {
  auto* record = static_cast<ObjectRecord*>(object);
  // The object must be null or a handle from FocusObject, since the cast can't detect another
  // kind. Null and an object without a vessel both give null.
  void* vessel = record ? record->vessel.get() : nullptr;
  if (Tracing()) {
    Record(CallKind::Focus, "oapiGetVesselInterface(" + ObjectName(object) +
                                ") = " + (vessel ? VesselName(vessel) : "null"));
  }
  return vessel;
}

double SlipAngle(const void* vessel) {
  auto* record =
      const_cast<VesselInterfaceRecord*>(static_cast<const VesselInterfaceRecord*>(vessel));
  // Copied before the pop, which destroys the front element. With 0.1 and 0.3 queued, the first
  // call returns 0.1 and drops it; later calls return 0.3, which stays as the only element.
  const double slip = record->slips.front();
  if (record->slips.size() > 1) {
    record->slips.pop_front();
  }
  if (Tracing()) {
    Record(CallKind::Slip, record->name + ".GetSlipAngle() = " + FormatNumber(slip));
  }
  return slip;
}

void SetThrusterGroupLevel(const void* vessel, int group, double level) {
  // Done outside the tracing test, so ThrusterGroupLevel is right with tracing off too. A group
  // such as 16 is not kept but still appears in the trace.
  if (std::optional<double>* kept = KeptLevel(VesselRecord(vessel).groupLevels, group)) {
    *kept = level;
  }
  if (Tracing()) {
    // The double is stored beside the text line so that checks can compare it without parsing.
    world().levels.push_back(LevelCall{VesselName(vessel), Actuator::ThrusterGroup, group, level});
    Record(CallKind::Level, VesselName(vessel) + ".SetThrusterGroupLevel(" + std::to_string(group) +
                                ", " + FormatNumber(level) + ")");
  }
}

void SetControlSurfaceLevel(const void* vessel, int surface, double level) {
  // Kept and traced by the same rules as a thruster group, but with 8 places: surface 7 is the
  // last one kept.
  if (std::optional<double>* kept = KeptLevel(VesselRecord(vessel).surfaceLevels, surface)) {
    *kept = level;
  }
  if (Tracing()) {
    world().levels.push_back(
        LevelCall{VesselName(vessel), Actuator::ControlSurface, surface, level});
    Record(CallKind::Level, VesselName(vessel) + ".SetControlSurfaceLevel(" +
                                std::to_string(surface) + ", " + FormatNumber(level) + ")");
  }
}

short KeyState(int virtualKey) {
  const bool down = KeyHeld(virtualKey);
  const bool toggled = KeyToggled(virtualKey);
  if (Tracing()) {
    Record(CallKind::Key, "GetKeyState(" + KeyName(virtualKey) + ") = " + (down ? "down" : "up") +
                              (toggled ? " toggled" : ""));
  }
  // As a 16-bit short, 0xFF80 is -128, so a held key reads as negative. Held and toggled gives
  // 0xFF81, or -127; toggled alone gives 1.
  return static_cast<short>((down ? 0xFF80 : 0) | (toggled ? 0x0001 : 0));
}

void* ModuleHandle(const char* name) {
  LibraryRecord* found = nullptr;
  for (LibraryRecord& library : world().libraries) {
    // Null is tested first because a std::string can't be compared with a null pointer. The match
    // is exact, including upper and lower case.
    if (name && library.name == name) {
      found = &library;
    }
  }
  if (Tracing()) {
    Record(CallKind::Module, std::string("GetModuleHandleA(\"") + (name ? name : "") +
                                 "\") = " + (found ? found->name : "null"));
  }
  return found;
}

void* ProcAddress(void* module, const char* name) {
  // The handle must be null or one from ModuleHandle whose library is still loaded; both the
  // look-up and the trace line read the record through it.
  auto* library = static_cast<LibraryRecord*>(module);
  void* function = nullptr;
  if (library && name) {
    const auto it = library->exports.find(name);
    // Uses find so that asking for an absent function adds no entry; the answer is then null, as
    // it is for a null handle or name.
    function = it != library->exports.end() ? it->second : nullptr;
  }
  if (Tracing()) {
    Record(CallKind::Module, "GetProcAddress(" + ModuleName(module) + ", \"" + (name ? name : "") +
                                 "\") = " + (function ? "found" : "null"));
  }
  return function;
}

std::string ModuleName(const void* module) {
  return module ? static_cast<const LibraryRecord*>(module)->name : "null";
}

std::string ObjectName(const void* object) {
  return object ? static_cast<const ObjectRecord*>(object)->name : "null";
}

}  // namespace hostsim
