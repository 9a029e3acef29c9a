#include "fuzz/invariants.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include "hostsim/annotations.h"

namespace invariants {
namespace {

using hostsim::Actuator;
using hostsim::CallKind;
using hostsim::LevelCall;

// A relative name, so ReadLog looks in the working directory, which the host run sets to its
// scratch directory before the first event.
constexpr const char* kLogFileName = "OrbiterSound_Log.txt";
// Expected ahead of the first entry when an entry is due and no log file existed before the event.
constexpr const char* kHeader =
    "Orbiter Sound Log Started\r\n*****************************\r\n\r\n";
constexpr const char* kIdentifier = "Yawkeep_28_03_2013_ternvik";
constexpr int kThrusterGroupNegative = 5;
constexpr int kThrusterGroupPositive = 6;
constexpr int kRudder = 1;
// The release stage zeroes group 5, group 6 and the rudder; a step with more level calls than
// these has gone on to drive the vessel.
constexpr std::size_t kReleaseStageCalls = 3;

// Prints a level call in the form of a trace line without its result, such as
// A.SetThrusterGroupLevel(5, 0.4), so that a problem text can be matched with the trace.
std::string Describe(const LevelCall& call) {
  const char* method = call.actuator == Actuator::ThrusterGroup ? ".SetThrusterGroupLevel("
                                                                : ".SetControlSurfaceLevel(";
  return call.vessel + method + std::to_string(call.number) + ", " +
         hostsim::FormatNumber(call.level) + ")";
}

bool IsGroup(const LevelCall& call) { return call.actuator == Actuator::ThrusterGroup; }
bool IsRudder(const LevelCall& call) {
  return call.actuator == Actuator::ControlSurface && call.number == kRudder;
}
// Negative zero compares equal to 0.0 and counts as zero, which matters because a rudder command
// may be a negated level; NaN does not count.
bool IsZero(const LevelCall& call) { return call.level == 0.0; }

// Judges each level by itself, whatever its place in the step; LevelsOfAMode judges the order.
void CheckRanges(const std::vector<LevelCall>& levels, std::vector<std::string>& problems) {
  for (const LevelCall& call : levels) {
    const bool known = IsRudder(call) || (IsGroup(call) && (call.number == kThrusterGroupNegative ||
                                                            call.number == kThrusterGroupPositive));
    // A thruster group takes 0.0 to 1.0, as its direction lies in the choice of group; the rudder
    // takes -1.0 to 1.0 and carries the sign itself.
    const double lowest = IsGroup(call) ? 0.0 : -1.0;
    if (!known) {
      // The finite test has to stand beside the comparisons: NaN is neither below the lowest level
      // nor above 1.0 and would pass on those alone.
      problems.push_back("a level on an actuator the damper does not drive: " + Describe(call));
    } else if (!std::isfinite(call.level) || call.level < lowest || call.level > 1.0) {
      problems.push_back("a level outside its range: " + Describe(call));
    }
  }
}

// Looks at the whole step, so firing one group and later the other is caught even where each level
// is in range. Zeros are passed over, as the release stage and the idle half of a pair give them
// to both groups.
void CheckOneGroup(const std::vector<LevelCall>& levels, std::vector<std::string>& problems) {
  bool negative = false;
  bool positive = false;
  for (const LevelCall& call : levels) {
    if (IsGroup(call) && !IsZero(call)) {
      (call.number == kThrusterGroupNegative ? negative : positive) = true;
    }
  }
  if (negative && positive) {
    problems.push_back("both thruster groups given a level other than 0.0 in one step");
  }
}

// None; or the release stage, then nothing, the thruster pair, the rudder, or the pair and
// the rudder.
bool LevelsOfAMode(const std::vector<LevelCall>& levels) {
  if (levels.empty()) {
    return true;
  }
  // Three calls of the release stage and at most three after it. The lower bound also makes the
  // indexes 0 to 2 below valid.
  if (levels.size() < 3 || levels.size() > 6) {
    return false;
  }
  const bool released = IsGroup(levels[0]) && levels[0].number == kThrusterGroupNegative &&
                        IsZero(levels[0]) && IsGroup(levels[1]) &&
                        levels[1].number == kThrusterGroupPositive && IsZero(levels[1]) &&
                        IsRudder(levels[2]) && IsZero(levels[2]);
  if (!released) {
    return false;
  }
  // What follows the release stage: none in a step that lets go of the vessel, one for the rudder
  // alone, two for the thruster pair, three for the pair and the rudder.
  const std::vector<LevelCall> driven(levels.begin() + 3, levels.end());
  if (driven.size() == 1) {
    return IsRudder(driven[0]);
  }
  if (driven.size() >= 2) {
    // A command above 0 goes to group 6, any other to group 5; the other group is zeroed.
    const LevelCall& fired = driven[0];
    // The fired group comes first. A command of -0.4 gives group 5 at 0.4, then group 6 at 0; a
    // command of 0.4 gives group 6 at 0.4, then group 5 at 0.
    const LevelCall& other = driven[1];
    const bool toPositive = fired.number == kThrusterGroupPositive;
    // The two signs are not treated alike: group 6 must get more than 0.0, while group 5 may get
    // 0.0, because a command of exactly 0 goes to group 5.
    const bool pair = IsGroup(fired) && IsGroup(other) && fired.number != other.number &&
                      IsZero(other) && (toPositive ? fired.level > 0.0 : !(fired.level < 0.0));
    if (!pair) {
      return false;
    }
    if (driven.size() == 3) {
      // Gives the level its sign back, so group 5 at 0.4 stands for a command of -0.4, and the
      // rudder must carry that same number exactly, with no tolerance.
      const double command = toPositive ? fired.level : -fired.level;
      return IsRudder(driven[2]) && driven[2].level == command;
    }
  }
  // Reached with nothing after the release stage or with a correct pair and no rudder call.
  return true;
}

// The vessel a trace line addresses: the text before the method's dot, or the argument of a
// vessel interface look-up; empty for a call that addresses none.
std::string AddressedVessel(const hostsim::Call& call) {
  if (call.kind == CallKind::Slip) {
    return call.text.substr(0, call.text.find('.'));
  }
  // From "oapiGetVesselInterface(A) = A" this takes A, the text between the prefix and the first
  // closing parenthesis.
  const std::string lookUp = "oapiGetVesselInterface(";
  if (call.kind == CallKind::Focus && call.text.rfind(lookUp, 0) == 0) {
    const std::size_t end = call.text.find(')');
    const std::string object = call.text.substr(lookUp.size(), end - lookUp.size());
    // A null result means that the object is no vessel. Asking about it is no breach, since an
    // object without a vessel interface can have the focus.
    const bool isVessel = call.text.substr(end) != ") = null";
    return isVessel ? object : "";
  }
  return "";
}

// Checks the trace and the level calls separately, as AddressedVessel reads only slip and
// interface calls. When no vessel has the focus, focusVessel is empty and a call that names any
// vessel is a problem.
void CheckFocus(const std::vector<hostsim::Call>& trace, const std::vector<LevelCall>& levels,
                const std::string& focusVessel, std::vector<std::string>& problems) {
  for (const hostsim::Call& call : trace) {
    const std::string vessel = AddressedVessel(call);
    if (!vessel.empty() && vessel != focusVessel) {
      problems.push_back("a call to a vessel without the focus: " + call.text);
    }
  }
  for (const LevelCall& call : levels) {
    if (call.vessel != focusVessel) {
      problems.push_back("a level on a vessel without the focus: " + Describe(call));
    }
  }
}

// The search from position 0 can match only at the start, so the rest of the line is not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The step's OrbiterSound connection attempt as its look-ups go by.
struct Attempt {
  int routineLookUps = -1;  // since the library was found; -1 while no attempt is under way
  // Stays set once one of the five look-ups gave null; the count still runs to five, and only then
  // is the attempt judged.
  bool routineMissing = false;
  bool xrsoundDue = false;  // since an attempt failed, only XRSound's own look-ups came
};

constexpr int kRoutines = 5;
constexpr int kLastVoiceSlot = 3;
// Kept as text because it is compared with an argument cut from a trace line.
constexpr const char* kGlobalPlayback = "7";

// GetModuleHandleA and GetProcAddress: the connection's steps, and XRSound's look-up after it.
void FollowLookUp(const std::string& text, bool due, SoundSession& session, Attempt& attempt,
                  std::vector<std::string>& problems) {
  if (StartsWith(text, "GetModuleHandleA(\"OrbiterSound.dll\")")) {
    // A null handle ends the attempt at once and makes XRSound's look-up due. A found library
    // starts the count at 0 instead, and nothing is due until all five routines have been asked
    // for.
    attempt.xrsoundDue = EndsWith(text, "= null");  // ERR01
    attempt.routineLookUps = attempt.xrsoundDue ? -1 : 0;
    attempt.routineMissing = false;
  } else if (StartsWith(text, "GetProcAddress(OrbiterSound.dll, ") && attempt.routineLookUps >= 0) {
    attempt.routineMissing = attempt.routineMissing || EndsWith(text, "= null");
    // The fifth look-up closes the attempt, so a later one for this library is ignored until its
    // module handle is asked for again.
    if (++attempt.routineLookUps == kRoutines) {
      attempt.routineLookUps = -1;
      attempt.xrsoundDue = attempt.routineMissing;  // ERR02
      // Once true it stays true for the session: a later attempt that fails does not make XRSound
      // allowed.
      session.orbiterSoundComplete = session.orbiterSoundComplete || !attempt.routineMissing;
    }
  } else if (StartsWith(text, "GetModuleHandleA(\"XRSound.dll\")")) {
    if (session.orbiterSoundComplete) {
      problems.push_back(
          "XRSound looked up in a session whose OrbiterSound connection found all five "
          "routines: " +
          text);
    } else if (!due) {
      problems.push_back("XRSound looked up other than right after a failed connection: " + text);
    }
    // Hands the permission on to the next call. It thus runs through XRSound's module handle and
    // routine look-up to the engine request, and a call of another sort in between ends it.
    attempt.xrsoundDue = due;
  } else if (StartsWith(text, "GetProcAddress(XRSound.dll, ")) {
    // A routine look-up out of place is not reported here; it passes on that nothing is due, and
    // an engine request after it is then reported.
    attempt.xrsoundDue = due;
  }
}

// Needs the session's GetMFDId result to have gone by already, since the id of the call is
// compared with it.
void CheckWaveCall(const std::string& text, SoundSession& session,
                   std::vector<std::string>& problems) {
  int id = 0;
  int slot = 0;
  // Skips the method's name up to the parenthesis, which is not counted, and reads two numbers:
  // "PlayMFDWaveOBSound3(12, 1" gives id 12 and slot 1.
  if (std::sscanf(text.c_str(), "%*[^(](%d, %d", &id, &slot) != 2) {
    problems.push_back("a wave call without an id and a slot: " + text);
  } else if (id < 0 || id > 39 || slot < 0 || slot > 9) {
    problems.push_back("a wave call outside ids 0 to 39 and slots 0 to 9: " + text);
  } else if (!session.connected || id != session.clientId) {
    problems.push_back("a wave call with an id this session's connection did not get: " + text);
  }
  // Tested apart from the id and slot, so one call can give two problems. With the flag set below,
  // it lets a session sound through OrbiterSound or through XRSound, but not both.
  if (session.engine) {
    problems.push_back("an OrbiterSound wave call in a session with an XRSound engine: " + text);
  }
  // Remembered for the session, so that CheckEngineCall can object to an engine call in a later
  // step too.
  session.waveCalls = true;
}

// The arguments of a trace line "Method(a, b, ...) = result", a quoted one as it stands.
std::vector<std::string> Arguments(const std::string& text) {
  std::vector<std::string> arguments;
  const std::size_t open = text.find('(');
  // The last ") = " marks the end, so a closing parenthesis inside an argument does not cut the
  // list short.
  const std::size_t close = text.rfind(") = ");
  if (open == std::string::npos || close == std::string::npos || close < open) {
    // A line without this shape gives no arguments, which fails each of CheckEngineCall's size
    // tests.
    return arguments;
  }
  std::string argument;
  bool quoted = false;
  for (std::size_t i = open + 1; i < close; ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    }
    // A comma followed by a space separates arguments only outside quotes, so a file path with a
    // comma stays whole. LoadWav(0, "x.wav", 7) = true gives 0, "x.wav" with its quotes, and 7.
    if (!quoted && c == ',' && i + 1 < close && text[i + 1] == ' ') {
      arguments.push_back(argument);
      argument.clear();
      // Steps over the space, so that the next argument starts at its first character.
      ++i;
    } else {
      argument += c;
    }
  }
  // No comma follows the last argument, so it is added here; an empty pair of parentheses
  // therefore gives one empty argument, not none.
  arguments.push_back(argument);
  return arguments;
}

// Compares as text, so "-1", "01" or an empty argument is no slot, and no number needs parsing.
bool IsVoiceSlot(const std::string& argument) {
  for (int slot = 0; slot <= kLastVoiceSlot; ++slot) {
    if (argument == std::to_string(slot)) {
      return true;
    }
  }
  return false;
}

void CheckEngineCall(const std::string& text, SoundSession& session,
                     std::vector<std::string>& problems) {
  // Both conditions rest on earlier calls of the session, so the request for the engine must have
  // been followed before its first use.
  if (!session.engine) {
    problems.push_back("an engine call in a session without an XRSound engine: " + text);
  } else if (session.waveCalls) {
    problems.push_back("an engine call in a session that made OrbiterSound wave calls: " + text);
  }
  const std::vector<std::string> arguments = Arguments(text);
  bool wellFormed = false;
  if (StartsWith(text, "LoadWav(")) {
    wellFormed = arguments.size() == 3 && arguments[2] == kGlobalPlayback;
  } else if (StartsWith(text, "PlayWav(")) {
    wellFormed = arguments.size() == 3 && arguments[1] == "false" && arguments[2] == "1";
  } else {
    // CheckSoundCalls passes on LoadWav, PlayWav and StopWav only, which leaves StopWav with its
    // slot.
    wellFormed = arguments.size() == 1;
  }
  if (!wellFormed) {
    problems.push_back(
        "an engine call other than LoadWav as type 7, PlayWav unlooped at volume 1 "
        "or StopWav: " +
        text);
  } else if (!IsVoiceSlot(arguments[0])) {
    // The first argument is read only for a well-formed call, which has at least one.
    problems.push_back("an engine call outside slots 0 to 3: " + text);
  }
}

void CheckEngineRequest(const std::string& text, bool due, SoundSession& session,
                        std::vector<std::string>& problems) {
  // Counts requests and not engines: a request answered with null uses up the session's one
  // request as well.
  if (++session.engineRequests > 1) {
    problems.push_back("a second XRSound engine request in one session: " + text);
  }
  if (!due) {
    problems.push_back("an XRSound engine request other than right after a failed connection: " +
                       text);
  }
  // A later answer cannot take the engine away again; it stays known until the caller starts a new
  // SoundSession.
  session.engine = session.engine || EndsWith(text, "= engine");
}

void CheckSoundCalls(const std::vector<hostsim::Call>& trace, SoundSession& session,
                     std::vector<std::string>& problems) {
  // Lives for one trace, so a connection attempt and the XRSound look-up that follows its failure
  // must fall within the same step.
  Attempt attempt;
  for (const hostsim::Call& call : trace) {
    // The permission is taken and cleared at every call, whatever its kind, which is what "right
    // after" means in the problem texts. After a null OrbiterSound handle, the XRSound handle, its
    // routine and the engine request each receive it and pass it on; an unrelated call between
    // them would leave it cleared.
    const bool due = attempt.xrsoundDue;
    attempt.xrsoundDue = false;
    const std::string& text = call.text;
    int id = 0;
    if (call.kind == CallKind::Module) {
      FollowLookUp(text, due, session, attempt, problems);
    } else if (call.kind != CallKind::Sound) {
      continue;
    } else if (std::sscanf(text.c_str(), "GetMFDId(%*[^)]) = %d", &id) == 1) {
      // From here on the id is the one that wave calls of this session must use, in later steps
      // too.
      session.connected = true;
      session.clientId = id;
    } else if (StartsWith(text, "GetModuleXRSoundEngineInstance(")) {
      CheckEngineRequest(text, due, session, problems);
    } else if (StartsWith(text, "LoadMFDWaveOBSound3(") ||
               StartsWith(text, "PlayMFDWaveOBSound3(") || StartsWith(text, "StopMFDWave3(")) {
      CheckWaveCall(text, session, problems);
    } else if (StartsWith(text, "LoadWav(") || StartsWith(text, "PlayWav(") ||
               StartsWith(text, "StopWav(")) {
      CheckEngineCall(text, session, problems);
    }
  }
}

const char* KindName(LogState::Kind kind) {
  switch (kind) {
    case LogState::Missing:
      return "no log file";
    case LogState::File:
      return "a log file";
    case LogState::Directory:
      return "a directory";
    case LogState::Other:
      return "something else";
  }
  return "";
}

// Writes line ends as visible escapes, so that a difference in them shows and the problem text
// stays on one line.
std::string Shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return "\"" + text + "\"";
}

}  // namespace

// The checks are independent and all of them run, so one bad call may be reported more than once:
// a nonzero level on group 7 fails the ranges and the mode's pattern. The session is updated even
// when problems are found.
std::vector<std::string> CheckStep(const std::vector<hostsim::Call>& trace,
                                   const std::vector<LevelCall>& levels,
                                   const std::string& focusVessel, SoundSession& session) {
  std::vector<std::string> problems;
  CheckFocus(trace, levels, focusVessel, problems);
  CheckRanges(levels, problems);
  CheckOneGroup(levels, problems);
  if (!LevelsOfAMode(levels)) {
    std::string calls;
    for (const LevelCall& call : levels) {
      calls += " " + Describe(call);
    }
    problems.push_back("level calls that no mode makes:" + calls);
  }
  CheckSoundCalls(trace, session, problems);
  return problems;
}

std::string DrivenAfterStep(const std::string& driven, const std::string& focusVessel,
                            const std::vector<LevelCall>& levels) {
  // A step without a focused vessel can drive nothing and release nothing, so what was known
  // before it still holds.
  if (focusVessel.empty()) {
    return driven;
  }
  // Five calls, the release stage and a thruster pair, make the focused vessel the driven one.
  // Three calls, or none at all, leave no vessel driven.
  return levels.size() > kReleaseStageCalls ? focusVessel : "";
}

// Expects a release exactly when the focus leaves the driven vessel, and no call otherwise. With A
// driven, a move from A to B must release A; moving back to A and on to C must then make no call,
// as driven has been cleared.
std::vector<std::string> CheckFocusChange(const std::vector<hostsim::Call>& trace,
                                          const std::string& oldFocus, std::string& driven) {
  std::vector<std::string> problems;
  std::string calls;
  for (const hostsim::Call& call : trace) {
    calls += " " + call.text;
  }
  // The test for an empty old focus is needed apart: with no vessel driven either, two empty names
  // would be equal and a release of no vessel would be expected.
  if (oldFocus.empty() || oldFocus != driven) {
    if (!trace.empty()) {
      problems.push_back("calls as the focus left " + (oldFocus.empty() ? "none" : oldFocus) +
                         ", which the module did not drive last:" + calls);
    }
    return problems;
  }
  // Starts with a space because the loop above puts one before each call. The texts must match as
  // a whole, so a missing, extra or reordered call is a problem.
  const std::string expected = " oapiGetVesselInterface(" + driven + ") = " + driven + " " +
                               driven + ".SetThrusterGroupLevel(5, 0) " + driven +
                               ".SetThrusterGroupLevel(6, 0) " + driven +
                               ".SetControlSurfaceLevel(1, 0)";
  if (calls != expected) {
    problems.push_back("the vessel driven last, " + driven +
                       ", not released in the release stage's order as the focus left it:" +
                       (calls.empty() ? " no call" : calls));
  }
  // Cleared even after a wrong release, so that the same failure is not reported at the next move.
  driven.clear();
  return problems;
}

namespace {

// The order matters: functionsFound is the index of the look-up that must come next.
constexpr const char* kAnnotationFunctions[] = {
    "oapiCreateAnnotation",  "oapiAnnotationSetText",   "oapiAnnotationSetPos",
    "oapiAnnotationSetSize", "oapiAnnotationSetColour", "oapiDelAnnotation",
};
constexpr int kAnnotationFunctionCount = static_cast<int>(std::size(kAnnotationFunctions));

// The line's texts and their colours: each damping mode's text, alone in green, or followed by
// ", swinging" in amber; nothing, in green.
constexpr const char* kDampingTexts[] = {"Yawkeep: RCS", "Yawkeep: rudder only",
                                         "Yawkeep: rudder and RCS"};
constexpr const char* kSwinging = ", swinging";
// Compared exactly with numbers read back from the trace, so the trace has to print them with
// enough digits to give the same doubles.
constexpr hostsim::Rgb kGreen = {0.25, 0.9, 0.35};
constexpr hostsim::Rgb kAmber = {1.0, 0.7, 0.0};

// Accepts seven texts: three modes, each with or without the swinging suffix, and the empty text.
bool IsLineText(const std::string& text) {
  for (const char* mode : kDampingTexts) {
    if (text == mode || text == mode + std::string(kSwinging)) {
      return true;
    }
  }
  return text.empty();
}

// The suffix alone decides, so the empty text is green like a plain mode text.
const hostsim::Rgb& ColourOfText(const std::string& text) {
  return EndsWith(text, kSwinging) ? kAmber : kGreen;
}

std::string Printed(const hostsim::Rgb& colour) {
  return "(" + hostsim::FormatNumber(colour[0]) + ", " + hostsim::FormatNumber(colour[1]) + ", " +
         hostsim::FormatNumber(colour[2]) + ")";
}

std::string NameOf(const std::optional<hostsim::Rgb>& colour) {
  if (!colour) {
    return "of no colour";
  }
  return colour == kGreen ? "green" : colour == kAmber ? "amber" : Printed(*colour);
}

// The colour of a create or colour call, "(r, g, b)" after its first argument, as the trace
// prints it; none when the call gives no three numbers there.
std::optional<hostsim::Rgb> ColourArgument(const std::string& text) {
  // Looks for the second parenthesis, the one that opens the colour. In a text without any, npos +
  // 1 wraps to 0 and the search still finds none.
  const auto open = text.find('(', text.find('(') + 1);
  hostsim::Rgb colour{};
  if (open == std::string::npos || std::sscanf(text.c_str() + open, "(%lf, %lf, %lf)", &colour[0],
                                               &colour[1], &colour[2]) != 3) {
    return std::nullopt;
  }
  return colour;
}

// The text of a text call as the trace quotes it; none for a null text.
std::optional<std::string> TextArgument(const std::string& text) {
  // Uses the outermost quotes, so quotes inside the text are kept. An empty text gives an empty
  // string, which differs from the missing value of a null text.
  const auto open = text.find('"');
  const auto close = text.rfind('"');
  if (open == std::string::npos || close == open) {
    return std::nullopt;
  }
  return text.substr(open + 1, close - open - 1);
}

void FollowColour(const std::string& text, LineSession& session,
                  std::vector<std::string>& problems) {
  const std::optional<hostsim::Rgb> colour = ColourArgument(text);
  if (!colour || (*colour != kGreen && *colour != kAmber)) {
    problems.push_back("a colour that is neither green nor amber: " + text);
  } else if (colour == session.colour) {
    problems.push_back("a colour set that the line has already: " + text);
  }
  // Recorded even when it was wrong, because the following text is judged by the colour that the
  // line has now.
  session.colour = colour;
  // FollowLineCall expects a text call next, and CheckModeLine one before the event ends.
  session.colourDue = true;
}

void FollowText(const std::string& text, LineSession& session, std::vector<std::string>& problems) {
  const std::optional<std::string> shown = TextArgument(text);
  if (!shown || !IsLineText(*shown)) {
    problems.push_back("a text that is none of the line's seven: " + text);
    // The text is not recorded, so later calls are compared with the last text that was one of the
    // line's own.
    return;
  }
  if (*shown == session.text) {
    problems.push_back("a text set that the line shows already: " + text);
  }
  // The colour has to change before the text. From "Yawkeep: RCS" to "Yawkeep: RCS, swinging"
  // amber must be set first; the text alone would be reported as set while the line is green.
  if (session.colour != ColourOfText(*shown)) {
    problems.push_back("a text set while the line is " + NameOf(session.colour) +
                       ", where its colour is " + NameOf(ColourOfText(*shown)) + ": " + text);
  }
  session.text = *shown;
}

// The first argument of a call as the trace gives it: the annotation of a text, position, size
// or colour call.
std::string FirstArgument(const std::string& text) {
  const auto open = text.find('(');
  const auto end = text.find_first_of(",)", open);
  return open == std::string::npos || end == std::string::npos
             ? ""
             : text.substr(open + 1, end - open - 1);
}

// Follows the line through its session: the host's module once, six functions in order, one
// create, then calls on that annotation. The progress is kept in the session, so these may be
// spread over several events.
void FollowLineCall(const std::string& text, LineSession& session,
                    std::vector<std::string>& problems) {
  if (session.colourDue && !StartsWith(text, "oapiAnnotationSetText(")) {
    problems.push_back("a colour set without the text right after it, but: " + text);
  }
  // Cleared by whichever call comes next, so one unpaired colour is reported once.
  session.colourDue = false;
  // Set by a function look-up or a create that gave null; the module must then leave the line
  // alone until the session ends.
  if (session.unavailable) {
    problems.push_back("a call of the mode line after its host refused it: " + text);
    return;
  }
  if (StartsWith(text, "GetModuleHandleA(NULL)")) {
    if (++session.hostLookUps > 1) {
      problems.push_back("the host's module looked up twice in one session: " + text);
    }
  } else if (StartsWith(text, "GetProcAddress(")) {
    const int next = session.functionsFound;
    const std::string expected =
        next < kAnnotationFunctionCount
            ? std::string("GetProcAddress(Orbiter.exe, ") + kAnnotationFunctions[next] + ")"
            : "";
    // After the sixth function there is no expected name. That case needs its own test, because an
    // empty prefix would match every look-up.
    if (session.hostLookUps != 1 || expected.empty() || !StartsWith(text, expected.c_str())) {
      problems.push_back("a look-up out of the host's order, or a second one: " + text);
    } else if (EndsWith(text, "= null")) {
      // A refused function ends the line for the session. The index does not advance, here or
      // after a look-up out of order.
      session.unavailable = true;
    } else {
      ++session.functionsFound;
    }
  } else if (StartsWith(text, "oapiCreateAnnotation(")) {
    if (session.functionsFound != kAnnotationFunctionCount || session.given) {
      problems.push_back("a create before all six were found, or a second one: " + text);
    }
    const auto result = text.rfind("= ");
    // Takes the result after the last "= ", the annotation's name in the trace, which later calls
    // must give as their first argument.
    session.note = result == std::string::npos ? "" : text.substr(result + 2);
    session.given = session.note != "null";
    session.unavailable = !session.given;
    const std::optional<hostsim::Rgb> colour = ColourArgument(text);
    // A colour that could not be read differs from green as well and is reported.
    if (colour != kGreen) {
      problems.push_back("a line created other than green: " + text);
    }
    session.colour = colour;
  } else if (StartsWith(text, "oapiDelAnnotation(")) {
    // Only at the close, which the caller checks apart.
  } else if (!session.given || FirstArgument(text) != session.note) {
    // Deletes are passed over before this test for a reason: the host run replaces the LineSession
    // at a close before it hands over that trace, so the annotation is no longer known as given.
    // Position and size calls are checked no further than this.
    problems.push_back("an annotation call on no annotation of this session's: " + text);
  } else if (StartsWith(text, "oapiAnnotationSetColour(")) {
    FollowColour(text, session, problems);
  } else if (StartsWith(text, "oapiAnnotationSetText(")) {
    FollowText(text, session, problems);
  }
}

// What the window shows after the event: the mode's text, or in a damping mode that text
// swinging, where the host can show a line, and nothing where it cannot; in its text's colour,
// amber only in a damping mode.
void CheckWindow(bool hostShowsLines, const std::string& modeText,
                 std::vector<std::string>& problems) {
  const std::string shown = hostsim::ShownText();
  const bool damping = !modeText.empty();
  const std::string expected = hostShowsLines ? modeText : "";
  // With the mode text "Yawkeep: RCS" this accepts that text and the same with ", swinging".
  // Outside a damping mode, or on a host that shows no line, it accepts nothing but an empty
  // window.
  if (shown != expected && !(hostShowsLines && damping && shown == modeText + kSwinging)) {
    problems.push_back("the window shows \"" + shown + "\" where the mode is \"" + expected + "\"" +
                       (hostShowsLines && damping ? ", swinging or not" : ""));
  }
  const std::optional<hostsim::Rgb> colour = hostsim::ShownColour();
  if (!colour) {
    // Without a shown colour there is nothing to compare.
    return;
  }
  if (*colour != ColourOfText(shown)) {
    problems.push_back("the window shows \"" + shown + "\" in " + NameOf(*colour) +
                       ", where its colour is " + NameOf(ColourOfText(shown)));
  }
  if (*colour == kAmber && !damping) {
    problems.push_back("the window shows amber outside a damping mode");
  }
}

}  // namespace

// Runs after events that made no calls too, since the window is read from the host's present state
// and must fit the mode then as well.
std::vector<std::string> CheckModeLine(const std::vector<hostsim::Call>& trace,
                                       LineSession& session, bool hostShowsLines,
                                       const std::string& modeText) {
  std::vector<std::string> problems;
  for (const hostsim::Call& call : trace) {
    if (call.kind == CallKind::Annotation) {
      FollowLineCall(call.text, session, problems);
    }
  }
  if (session.colourDue) {
    problems.push_back("a colour set, and no text after it: the line's last call");
    // Reset after the report, so that the next event's first call is not blamed for the same
    // colour.
    session.colourDue = false;
  }
  if (hostsim::LiveAnnotations() > 1) {
    problems.push_back(std::to_string(hostsim::LiveAnnotations()) + " annotations alive at once");
  }
  CheckWindow(hostShowsLines, modeText, problems);
  return problems;
}

std::vector<std::string> CheckFaults(const std::vector<std::string>& faults) {
  std::vector<std::string> problems;
  for (const std::string& fault : faults) {
    problems.push_back("a fault of the module: " + fault);
  }
  return problems;
}

// Reads the file's bytes unless known describes the same file: with equal size, inode and
// modification time the earlier state is returned without opening it. The host run passes null
// when an entry is due, which forces the read.
LogState ReadLog(const LogState* known) {
  LogState state;
  struct stat status {};
  // Does not follow a symbolic link, so a link is neither a file nor a directory here. A failure
  // for any reason gives the default state.
  if (lstat(kLogFileName, &status) != 0) {
    return state;
  }
  state.stat = LogState::Stat{status.st_size, static_cast<long long>(status.st_ino),
                              status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  if (S_ISDIR(status.st_mode)) {
    state.kind = LogState::Directory;
  } else if (!S_ISREG(status.st_mode)) {
    state.kind = LogState::Other;
  } else if (known && known->kind == LogState::File && known->stat == state.stat) {
    return *known;
  } else {
    state.kind = LogState::File;
    state.bytes.resize(static_cast<std::size_t>(status.st_size));
    if (std::FILE* file = std::fopen(kLogFileName, "rb")) {
      // Cut to the count that was read, as the file may have become shorter since its size was
      // taken.
      state.bytes.resize(std::fread(state.bytes.data(), 1, state.bytes.size(), file));
      std::fclose(file);
    }
  }
  return state;
}

std::vector<std::string> CheckLog(const LogState& before, const LogState& after,
                                  const std::optional<std::string>& entry) {
  std::vector<std::string> problems;
  // Earlier bytes must remain as the start of the new ones: "ab" may become "abc", but not "b" or
  // "a". A file replaced by a directory counts as lost too.
  if (before.kind == LogState::File &&
      (after.kind != LogState::File || after.bytes.compare(0, before.bytes.size(), before.bytes))) {
    problems.push_back("the log lost bytes it held: it held " + Shown(before.bytes) + ", now " +
                       KindName(after.kind) + " " + Shown(after.bytes));
    // The comparison below would only report the same loss again.
    return problems;
  }
  LogState expected = before;
  // A missing log gains the header and the entry, a file gains the entry at its end. Where a
  // directory or something else holds the name, the log is expected to stay as it was, entry or
  // not.
  if (entry && (before.kind == LogState::Missing || before.kind == LogState::File)) {
    expected.kind = LogState::File;
    expected.bytes = (before.kind == LogState::Missing ? kHeader : before.bytes) + *entry + "\r\n";
  }
  // Kind and bytes decide; the stat is left out, as a correct append changes the size and the
  // time.
  if (after.kind != expected.kind || after.bytes != expected.bytes) {
    problems.push_back(std::string("the log should be ") + KindName(expected.kind) + " " +
                       Shown(expected.bytes) + ", but is " + KindName(after.kind) + " " +
                       Shown(after.bytes));
  }
  return problems;
}

// Presence is tested first, so an absent library gives ERR01 whatever libraryComplete says. The
// two errors match the trace's null module handle and null routine, which FollowLookUp follows.
std::string ConnectionEntry(bool libraryLoaded, bool libraryComplete) {
  const std::string identifier = kIdentifier;
  if (!libraryLoaded) {
    return "ERR01= ConnectMFD: - " + identifier +
           " - Unable to connect to OrbiterSound 3.5 - not installed or activated";
  }
  if (!libraryComplete) {
    return "ERR02= ConnectMFD: - " + identifier +
           " - Unable to find routine, missing OrbiterSound 3.5 ?";
  }
  return "";
}

}  // namespace invariants
