#include "damper/mode_line.h"

#include "damper/damper_mode.h"
#include "plugin/module_state.h"
#include "plugin/seam.h"
#include "plugin/step_hints.h"

ModeLineState modeLine;

namespace {

// The texts, in storage of the module's own for as long as the host may read them. The host's
// parameter is not const. Older hosts may not test for a null text, so the line is cleared
// with an empty one.
char noText[] = "";
char rcsText[] = "Yawkeep: RCS";
char rudderOnlyText[] = "Yawkeep: rudder only";
char rudderAndRcsText[] = "Yawkeep: rudder and RCS";
char rcsSwingText[] = "Yawkeep: RCS, swinging";
char rudderOnlySwingText[] = "Yawkeep: rudder only, swinging";
char rudderAndRcsSwingText[] = "Yawkeep: rudder and RCS, swinging";

// Each mode's text, not swinging and swinging, in the order of the modes' values.
char* const kTexts[2][5] = {
    {noText, rcsText, rudderOnlyText, rudderAndRcsText, noText},
    {noText, rcsSwingText, rudderOnlySwingText, rudderAndRcsSwingText, noText},
};

char* TextOf(DamperMode mode, bool swinging) { return kTexts[swinging][mode]; }

// The swinging texts are amber, every other one green, the empty one too.
bool IsAmber(const char* text) {
  return text == rcsSwingText || text == rudderOnlySwingText || text == rudderAndRcsSwingText;
}

// One function of the host's module into its member; false when the host lacks it.
template <typename Function>
bool Find(HMODULE host, const char* name, Function& function) {
  // Through the generic function pointer type, which every function pointer converts to.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(host, name)));
  return function != nullptr;
}

// One the line never calls, asked for all the same, so that only a host with the whole set of
// annotation functions shows it.
bool Exports(HMODULE host, const char* name) { return GetProcAddress(host, name) != nullptr; }

// The six functions in the order of the host's interface, stopping at the first one missing.
bool FindAnnotationFunctions() {
  HMODULE host = GetModuleHandleA(nullptr);
  return Find(host, kCreateAnnotationName, modeLine.create) &&
         Find(host, kAnnotationSetTextName, modeLine.setText) &&
         Find(host, kAnnotationSetPosName, modeLine.setPos) &&
         Exports(host, kAnnotationSetSizeName) &&
         Find(host, kAnnotationSetColourName, modeLine.setColour) &&
         Find(host, kDelAnnotationName, modeLine.del);
}

// The annotation of the session, placed; false when the host has none to give.
bool CreateModeLine() {
  if (!FindAnnotationFunctions()) {
    return false;
  }
  modeLine.handle = modeLine.create(false, kModeLineSize, kModeLineColour);
  if (!modeLine.handle) {
    return false;
  }
  modeLine.setPos(modeLine.handle, kModeLineLeft, kModeLineTop, kModeLineRight, kModeLineBottom);
  return true;
}

// The text's colour, set before the text where the line has the other one.
void ColourModeLine(const char* text) {
  const bool amber = IsAmber(text);
  if (Rarely(amber != modeLine.amber)) {
    modeLine.setColour(modeLine.handle, amber ? kModeLineSwingColour : kModeLineColour);
    modeLine.amber = amber;
  }
}

}  // namespace

void ShowModeLine(bool swinging) {
  char* text = TextOf(moduleState.mode, swinging);
  // Before the first text of the session the line stands empty, as it does in the host.
  const char* shown = modeLine.shown ? modeLine.shown : noText;
  if (Usually(text == shown) || modeLine.unavailable) {
    return;
  }
  if (!modeLine.handle && !CreateModeLine()) {
    modeLine.unavailable = true;
    return;
  }
  ColourModeLine(text);
  modeLine.setText(modeLine.handle, text);
  modeLine.shown = text;
}

const char* ModeLineText(DamperMode mode, bool swinging) { return TextOf(mode, swinging); }

void CloseModeLine() {
  // The host may have deleted it already; its answer says so and changes nothing here.
  if (modeLine.handle) {
    modeLine.del(modeLine.handle);
  }
  modeLine = ModeLineState{};
}
