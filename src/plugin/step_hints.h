// The step's rare cases. Nearly every step of a flight takes one path through the module: a
// vessel in focus, the set-up done, a finite slip, no chord held, no announcement due, the line
// as it stands. These hints tell the compiler so, and it lays that path out as one straight run
// with the rest of the code moved aside.
#pragma once

// A condition that holds only on a step now and then.
inline bool Rarely(bool condition) { return __builtin_expect(condition, false); }

// A condition that fails only on a step now and then.
inline bool Usually(bool condition) { return __builtin_expect(condition, true); }
