// The scenario reader: a scenario's text as the actions it scripts, refused at the line of its
// first mistake, and the meaning of a line's words for what runs it.
//
// The words of a scenario:
//   vessel NAME [slip V...]   an object with a vessel interface, and its slip readings
//   object NAME               an object without a vessel interface
//   slip NAME V...            the vessel's next readings; the last one repeats
//   focus NAME | focus none   which object has the input focus
//   switch NAME | switch none the focus moves there and the host tells the module at once, as
//                             it does while the simulation is paused: opcFocusChanged(new, old)
//                             when it differs from the focus last told, with the calls it must
//                             make below; several can come between two steps
//   keys [KEY...] [toggled KEY...]
//                             the keys held down from here on: RCONTROL LCONTROL CONTROL F11 F12;
//                             those after "toggled" have their toggle state on, up or down,
//                             and their GetKeyState lines read "= up toggled", "= down toggled"
//   show KIND...              the kinds of call the expectations list:
//                             all focus slip keys levels modules sound, and annotations: the
//                             host's annotation functions and their look-up in the host's
//                             module, which "all" leaves out
//   host graphics             a host with the annotation functions and a graphics client (so
//                             each case begins)
//   host console              the functions, but oapiCreateAnnotation answers null
//   host without annotations  a host that exports none of the annotation functions
//   host keeping annotations  a host whose session's close leaves its annotations alive
//   case TITLE...             a new case: an empty world and a fresh load of the module
//   load                      a fresh load of the module, in the same world
//   init                      InitModule
//   step SIMT                 opcPreStep at simulation time SIMT (nan, inf and -inf read too)
//   close                     opcCloseRenderViewport
//   sound absent              no sound library in the process
//   sound complete [id N]     the sound library with its five entry points; GetMFDId gives N
//   sound without ENTRY [id N]  the same without one entry point
//   xrsound absent            no XRSound add-on in the process (so each case begins)
//   xrsound engine [unreadable FILE]
//                             XRSound with its engine request, which hands out an engine;
//                             LoadWav of FILE fails as for a file that cannot be read
//   xrsound null              XRSound whose engine request answers null
//   xrsound without GetModuleXRSoundEngineInstance
//                             an XRSound older than the engine request
//   log                       the lines the sound log must hold, each in double quotes, below
//                             it; "-" when there must be no log file
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "hostsim/annotations.h"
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

// The line as the scenario wrote it, its words joined by single spaces.
std::string Describe(const Action& action);

// The keyboard that a "keys" line sets: the keys held down, and the keys after the word
// "toggled", whose toggle state is on. Every other key is up and not toggled.
struct Keyboard {
  std::vector<int> down;
  std::vector<int> toggled;
};

// The virtual-key codes of a checked "keys" line's words.
Keyboard KeyboardOf(const std::vector<std::string>& words);

// The kinds of call that a checked "show" line's words name; each case begins with "all".
std::set<hostsim::CallKind> ShownKinds(const std::vector<std::string>& words);

// The host that a checked "host" line's words name.
hostsim::AnnotationHost AnnotationHostOf(const std::vector<std::string>& words);

// The sound library that the process holds, as a scenario asks for it.
struct SoundLibrary {
  bool loaded = false;
  std::string missingEntry;  // an entry point the library lacks; empty when it has all five
  int clientId = 0;          // what its GetMFDId hands out
};

// The library of a checked "sound" line's words.
SoundLibrary SoundLibraryOf(const std::vector<std::string>& words);

// The XRSound add-on that the process holds, as a scenario asks for it.
struct XRSoundLibrary {
  bool loaded = false;
  bool exportsEngineRequest = true;  // false: an add-on without GetModuleXRSoundEngineInstance
  bool handsOutEngine = true;        // false: the engine request answers null
  std::string unreadableFile;        // a wave file that the engine cannot load; empty for none
};

// The add-on of a checked "xrsound" line's words.
XRSoundLibrary XRSoundLibraryOf(const std::vector<std::string>& words);

}  // namespace scenario
