#pragma once

// Right Ctrl + F11: advances the mode Unset, Rcs, RudderOnly, RudderAndRcs, Off, Rcs, ...
// The chord is a sampled state, not a key press: while it is held it is accepted again in the
// first step more than the hold-off after the last accepted one.
void PollModeChord(double simt);
