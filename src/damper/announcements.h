// The damper speaks its mode through the sound service client. Without the sound library
// every request is refused and the damper works the same, in silence.
#pragma once

// Once per simulation session, on its first step: connects to the sound library and loads
// the four voice files, whatever the connection achieved.
void PrepareAnnouncements();
// Right Ctrl + F12: speaks the current mode, on every step while the chord is held.
void PollAnnounceChord(double simt);
// Speaks the new mode on every step inside its window after the mode chord switched to it.
void AnnounceModeChange(double simt);
