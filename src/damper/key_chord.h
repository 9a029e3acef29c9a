#pragma once

// Whether Right Ctrl and the given key are both down. Right Ctrl is asked first, and the
// other key only while it is down.
bool RightCtrlChordHeld(int virtualKey);
