// What must hold after every host event, whatever the host did: the checks of the fuzzer.
// Each returns one message for every violation it finds, empty when all holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostsim/annotations.h"
#include "hostsim/world.h"

namespace invariants {

// What this simulation session's calls told of its sound so far.
struct SoundSession {
  bool connected = false;  // GetMFDId answered: OrbiterSound speaks, with clientId
  int clientId = 0;
  bool orbiterSoundComplete = false;  // the connection found all five routines
  int engineRequests = 0;             // of XRSound's GetModuleXRSoundEngineInstance
  bool engine = false;                // XRSound handed out an engine
  bool waveCalls = false;             // an OrbiterSound wave call reached the library
};

// The calls of one opcPreStep:
// - every vessel call goes to the vessel that has the focus (none when focusVessel is empty);
// - every level is finite and in its range, on thruster group 5 or 6 or on the rudder;
// - at most one of the two thruster groups is given a level other than 0.0;
// - the level calls are those of a mode: none, or the release stage, then the thrusters, the
//   rudder or both, the rudder taking the command whose magnitude the thruster group took;
// - every wave call that reaches the library has an id from 0 to 39 and a slot from 0 to 9,
//   and the id is the one this session's connection got. A GetMFDId call in the step starts
//   the session's connection;
// - XRSound is looked up only right after an OrbiterSound connection that failed (its library
//   missing, or one of its five routines), never in a session whose connection found all five;
//   its engine is asked for at most once a session, right after that look-up;
// - engine calls go to this session's engine: LoadWav of slots 0 to 3 as type 7 (Global),
//   PlayWav of those slots, not looped, at volume 1, and StopWav of those slots;
// - a session speaks through the engine or through OrbiterSound, never through both.
std::vector<std::string> CheckStep(const std::vector<hostsim::Call>& trace,
                                   const std::vector<hostsim::LevelCall>& levels,
                                   const std::string& focusVessel, SoundSession& session);

// The vessel that the module drove last in the session (empty for none), after a step on
// focusVessel (empty when the focus is on no vessel) with those level calls: a step whose level
// calls go beyond the release stage drove its vessel; a step in a released mode on a vessel
// leaves none driven; a step without a vessel changes nothing.
std::string DrivenAfterStep(const std::string& driven, const std::string& focusVessel,
                            const std::vector<hostsim::LevelCall>& levels);

// The calls of one opcFocusChanged as the focus leaves oldFocus (the object's name, empty for
// none): when that is the vessel driven last, its vessel interface look-up and the release
// stage's three zeroing calls on it, in that order, after which no vessel is driven; otherwise
// no call at all.
std::vector<std::string> CheckFocusChange(const std::vector<hostsim::Call>& trace,
                                          const std::string& oldFocus, std::string& driven);

// What the stand-in world saw the module do that no host allows, such as a call on an XRSound
// engine that its session's end destroyed: every fault is a violation.
std::vector<std::string> CheckFaults(const std::vector<std::string>& faults);

// What this simulation session's calls told of the mode line so far.
struct LineSession {
  int hostLookUps = 0;                 // GetModuleHandleA(NULL) answered
  int functionsFound = 0;              // of the six, in the host's order
  bool given = false;                  // oapiCreateAnnotation handed out an annotation
  bool unavailable = false;            // a function was missing, or the create answered null
  std::string note;                    // the annotation handed out, as the trace names it
  std::string text;                    // the text the line shows, "" until one is set
  std::optional<hostsim::Rgb> colour;  // the colour the line has, once created
  bool colourDue = false;              // a colour was set: the text of that colour must come next
};

// The annotation calls of one event, and the window after it:
// - the host's module is looked up once a session, then the six functions in the host's
//   order, each once; after a function missing or a null from oapiCreateAnnotation, no
//   annotation call at all until the session ends; a create only after all six were found,
//   and at most once a session; the other calls only on the annotation that this session's
//   create gave;
// - the line is created green; every text set is one of the seven, "" (nothing) and each
//   damping mode's text alone or followed by ", swinging", and differs from the one the line
//   shows; every colour set is green or amber and differs from the one the line has, and the
//   text of that colour is set right after it; the line has its text's colour whenever a text
//   is set: amber for the three swinging texts, green for every other;
// - at most one annotation is alive in the host;
// - the text the window shows names the mode (modeText, empty outside the damping modes):
//   modeText, or in a damping mode modeText + ", swinging", wherever the host can show a line;
//   nothing shows where it cannot. The line shown has its text's colour, and is amber only in
//   a damping mode.
std::vector<std::string> CheckModeLine(const std::vector<hostsim::Call>& trace,
                                       LineSession& session, bool hostShowsLines,
                                       const std::string& modeText);

// What stands at the log file's name in the working directory.
struct LogState {
  enum Kind { Missing, File, Directory, Other } kind = Missing;
  std::string bytes;  // the file's bytes
  // What stat tells of it: the bytes are read again only when this changed.
  struct Stat {
    long long size = -1, inode = -1, modifiedSeconds = -1, modifiedNanoseconds = -1;
    bool operator==(const Stat& other) const {
      return size == other.size && inode == other.inode &&
             modifiedSeconds == other.modifiedSeconds &&
             modifiedNanoseconds == other.modifiedNanoseconds;
    }
  } stat;
};
// Reads the log afresh; or, when known is given and stat finds the same file unchanged, gives
// known back without reading it. File times are coarse, so a caller that expects a write reads
// afresh.
LogState ReadLog(const LogState* known = nullptr);

// The log across one event that may write one entry: whatever was there before is kept byte
// for byte; a directory in the file's place stays; and the event appends exactly the entry
// line given (after the header, when it creates the file), or nothing when entry is empty.
std::vector<std::string> CheckLog(const LogState& before, const LogState& after,
                                  const std::optional<std::string>& entry);

// The log line of a connection attempt: ERR01 when the library is absent, ERR02 when it
// lacks an entry point, an empty line when it is complete.
std::string ConnectionEntry(bool libraryLoaded, bool libraryComplete);

}  // namespace invariants
