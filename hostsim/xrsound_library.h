// A stand-in for the XRSound add-on in the process: the engine request that XRSound.dll
// exports, and the engines it hands out, one for each simulation session, whose methods record
// every call with its arguments into the world's trace.
//
// The engines' answers live here, named by the serial number that the request handed out, so
// that the Linux engine below and the engine of the stand-in XRSound.dll under Wine, a class
// built by Microsoft's compiler, answer alike. A call on the engine of a session that has ended
// is a fault: XRSound has destroyed that engine.
#pragma once

#include <string>

namespace hostsim {

// The add-on as a scenario or a test puts it into the process.
struct XRSoundOptions {
  bool exportsEngineRequest = true;  // false: an add-on older than the engine request
  bool handsOutEngine = true;        // false: the request answers null
  std::string unreadableFile;        // a wave file that LoadWav cannot read; empty for none
};

// Puts the add-on into the process, replacing one that is there; its engines are new.
void InstallXRSound(const XRSoundOptions& options);
// Takes it out of the process; its engines end with it.
void RemoveXRSound();
// The end of a simulation session, which XRSound meets before the module's
// opcCloseRenderViewport: every engine it handed out is destroyed.
void EndXRSoundSession();

// The engine request: the serial number of this session's engine for the module name, the
// same one when it is asked again in the session, a new one in a new session; 0 for none.
int RequestXRSoundEngine(const char* moduleName);

// The engine's methods that the module uses, for the engine with that serial number.
bool XRSoundLoadWav(int engine, int soundID, const char* fileName, int playbackType);
bool XRSoundPlayWav(int engine, int soundID, bool loop, float volume);
bool XRSoundStopWav(int engine, int soundID);
// The engine's answer to a load of a wave file that it does not find where it looks: traced as
// every load is, and false, whatever file the add-on was installed to find unreadable.
bool XRSoundRefuseLoad(int engine, int soundID, const char* fileName, int playbackType);
// Any other method of the engine: the module has no use for it, so the call is a fault.
void XRSoundOtherMethod(int engine, const std::string& call);

}  // namespace hostsim
