// One step of the module in a steady flight, and its floor: the same host calls with the same
// arguments, made straight, with none of the module's logic in between.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "damper/damper_mode.h"

namespace bench {

// s of simulation time per step: 60 steps a second.
constexpr double kStepLength = 1.0 / 60.0;
// rad, the focus vessel's steady slip; the damper's command for it is -0.4.
constexpr double kSteadySlip = 0.05;

// A fresh load of the module on a fresh stand-in world with its trace off, and a focus vessel
// with a steady slip.
void StartSteadySession();

// A fresh load of the module on a fresh stand-in world with its trace off: a focus vessel
// with a steady slip, the mode selected with the mode chord, and enough steps flown after it
// that every step from here on is alike. Returns the simulation time of the next step.
double PrepareSteadySession(DamperMode mode);

// The same in Rcs, with the XRSound add-on in the process and Right Ctrl + F12 held from the
// selection on: every step also asks the session's XRSound engine to play the mode's voice.
double PrepareAnnouncingSession();

// The host calls that a steady step makes in Unset or Off (the two are alike), Rcs,
// RudderOnly and RudderAndRcs.
void FloorReleased();
void FloorRcs();
void FloorRudderOnly();
void FloorRudderAndRcs();
// The host calls of a step of the announcing session, and the engine's PlayWav, on the very
// engine that the add-on handed the module in that session.
void FloorRcsAnnounced();

using Floor = void (*)();
// The floor for a mode.
Floor FloorFor(DamperMode mode);

// A steady flight as the benchmark times it: its name, its session and its floor.
struct SteadyFlight {
  std::string name;
  std::function<double()> prepare;
  Floor floor;
};

// A flight in each mode, in the chord's order from Unset to Off, then Rcs announced through
// XRSound.
std::vector<SteadyFlight> SteadyFlights();

}  // namespace bench
