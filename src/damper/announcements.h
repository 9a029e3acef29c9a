// The damper speaks its mode through OrbiterSound 3.5 where that library connects, and through
// an XRSound engine where it does not. Without either every request is refused and the damper
// works the same, in silence.
#pragma once

// Once per simulation session, on its first step: connects to OrbiterSound, asks XRSound for
// an engine when that failed, and loads the four voice files, whatever the connection
// achieved.
void PrepareAnnouncements();
// Right Ctrl + F12: speaks the current mode, on every step while the chord is held.
void PollAnnounceChord(double simt);
// Speaks the new mode on every step inside its window after the mode chord switched to it.
void AnnounceModeChange(double simt);
