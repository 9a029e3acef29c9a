#include "damper/key_chord.h"

#include "plugin/seam.h"

namespace {

// A key is down while the high-order bit of its state is set; the toggle bit is ignored.
bool KeyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

}  // namespace

bool RightCtrlChordHeld(int virtualKey) { return KeyDown(VK_RCONTROL) && KeyDown(virtualKey); }
