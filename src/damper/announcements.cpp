#include "damper/announcements.h"

// The voice comes with the sound service client; until then the damper runs silently.
void PrepareAnnouncements() {}

void PollAnnounceChord(double /*simt*/) {}

void AnnounceModeChange(double /*simt*/) {}
