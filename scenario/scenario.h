// Scenarios: a few lines that script the host (vessels, focus, slip readings, keys), call the
// module's callbacks, and state the calls each callback must make, in order.
//
//   # A step in Rcs with a command of -0.4.
//   vessel A slip 0.05          a vessel and its slip readings (the last one repeats)
//   show levels                 the kinds of call the expectations list
//   keys RCONTROL F11           keys held down from here on ("keys" alone: all up)
//   keys F11 toggled RCONTROL F11
//                               the keys after "toggled" have their toggle state on: here Right
//                               Ctrl up and toggled, F11 down and toggled
//   step 0.5                    opcPreStep at simulation time 0.5
//     A.SetThrusterGroupLevel(5, 0)
//     ...                       the calls this step must make, exactly and in order
//   step 0.6
//     -                         this step must make no call of the shown kinds
//   close                       opcCloseRenderViewport
//   sound complete id 3         the sound library in the process, handing out client id 3
//   xrsound engine              the XRSound add-on in the process, handing out an engine
//   log                         the log file's lines, each in quotes, each ending in CR LF
//     "Orbiter Sound Log Started"
//
// Before a step whose focus object differs from that of the session's last step (none at the
// start of a session), the host calls opcFocusChanged(new, old), as Orbiter does between steps
// when the focus moves; the calls it makes are listed at the front of that step's calls.
//   switch B                    the focus moves to B, and the host calls opcFocusChanged(B,
//     -                         old) at once, as Orbiter does while the simulation is paused:
//                               its calls below it. Several can come between two steps; each
//                               tells the change from the focus last told of, as does a step.
// At "close" the XRSound add-on ends its session, destroying its engines, and then the host
// deletes its annotations (unless it keeps them) and calls opcCloseRenderViewport. A call on a
// destroyed engine or on a deleted annotation fails the case whatever is shown.
//
// A callback without indented lines is not checked, but every case must check something: the
// calls of a callback ("-" for none) or a log. The lines before the first case, if any, are a
// case of their own. The focus goes to an object that a line of the case made, or to none. The
// rest of the words are listed in scenario.cpp. The same scenario runs against the Linux
// stand-in host and the Windows build; each compares only the kinds of call it can observe.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "hostsim/world.h"

namespace scenario {

struct Action {
  std::string verb;                // the line's first word
  std::vector<std::string> words;  // the words after it
  int line = 0;
  // For callbacks: whether the callback is checked, and the calls it must make.
  bool checked = false;
  std::vector<std::string> expected;
};

struct Scenario {
  std::string name;
  std::vector<Action> actions;
};

// Reads a scenario; throws std::runtime_error naming the line of a mistake.
Scenario Parse(std::istream& text, const std::string& name);
Scenario ParseFile(const std::string& path);

// The keyboard that a "keys" line sets: the keys held down, and the keys after the word
// "toggled", whose toggle state is on. Every other key is up and not toggled.
struct Keyboard {
  std::vector<int> down;
  std::vector<int> toggled;
};

// The virtual-key codes of a checked "keys" line's words.
Keyboard KeyboardOf(const std::vector<std::string>& words);

// The sound library that the process holds, as a scenario asks for it.
struct SoundLibrary {
  bool loaded = false;
  std::string missingEntry;  // an entry point the library lacks; empty when it has all five
  int clientId = 0;          // what its GetMFDId hands out
};

// Puts the library into the stand-in world, or takes it out, so that the world answers its
// entry points as the scenario asks. Every stand-in host does this behind its own library.
void PutInWorld(const SoundLibrary& library);

// The XRSound add-on that the process holds, as a scenario asks for it.
struct XRSoundLibrary {
  bool loaded = false;
  bool exportsEngineRequest = true;  // false: an add-on without GetModuleXRSoundEngineInstance
  bool handsOutEngine = true;        // false: the engine request answers null
  std::string unreadableFile;        // a wave file that the engine cannot load; empty for none
};

void PutInWorld(const XRSoundLibrary& library);

// The module under test, as the host sees it.
class Module {
 public:
  virtual ~Module() = default;
  // Puts the stand-in sound library into the process, or takes it out.
  virtual void SetSoundLibrary(const SoundLibrary& library) = 0;
  // Puts the stand-in XRSound add-on into the process, or takes it out.
  virtual void SetXRSound(const XRSoundLibrary& library) = 0;
  // A fresh load of the module.
  virtual void Load() = 0;
  virtual void InitModule() = 0;
  virtual void PreStep(double simt, double simdt, double mjd) = 0;
  virtual void CloseRenderViewport() = 0;
  // opcFocusChanged, with the world's object handles.
  virtual void FocusChanged(void* newFocus, void* oldFocus) = 0;
};

// Runs the scenario against the module in a fresh stand-in world and returns one message for
// every expectation that failed; empty when the scenario passes. Only calls of the observable
// kinds are compared. The sound log is the one in the current working directory; a case starts
// by removing the log that the run made. A log that was there before the run keeps every byte:
// a case then fails, and the run stops there.
std::vector<std::string> Run(const Scenario& scenario, Module& module,
                             const std::set<hostsim::CallKind>& observable);

// The kind of call that a trace line records, from the name of the function it calls.
hostsim::CallKind KindOf(const std::string& call);

// Whether two trace lines name the same call with the same values; numbers are equal when
// they differ by no more than rounding in the last digits.
bool SameCall(const std::string& expected, const std::string& actual);

}  // namespace scenario
