#pragma once

// Connects to the sound service and loads the voice files, once per simulation session.
void PrepareAnnouncements();
// Right Ctrl + F12: speaks the current mode.
void PollAnnounceChord(double simt);
// Speaks a new mode inside its window after the mode chord switched to it.
void AnnounceModeChange(double simt);
