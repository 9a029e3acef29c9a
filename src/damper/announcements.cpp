#include "damper/announcements.h"

#include <cstdint>

#include "damper/key_chord.h"
#include "plugin/module_state.h"
#include "plugin/seam.h"
#include "plugin/step_hints.h"
#include "sound/sound_client.h"
#include "sound/xrsound_client.h"

namespace {

// The module's names: its identifier with OrbiterSound, its module name with XRSound.
constexpr const char* kIdentifier = "Yawkeep_28_03_2013_ternvik";
constexpr const char* kXRSoundName = "Yawkeep";

// One voice file a slot: the slot of each driving mode is the mode's own number.
enum WaveSlot : std::int32_t {
  OffVoice = 0,  // Off; Unset too, on request
  RcsVoice = 1,
  RudderOnlyVoice = 2,
  RudderAndRcsVoice = 3,
};

constexpr const char* kVoiceFiles[] = {
    "Sound/Yawkeep/yawkeep_off.wav",
    "Sound/Yawkeep/yawkeep_RCS.wav",
    "Sound/Yawkeep/yawkeep_rudderonly.wav",
    "Sound/Yawkeep/yawkeep_rudder&RCS.wav",
};

constexpr double kAnnounceChordHoldOff = 0.3;  // seconds since the last mode chord
constexpr double kWindowEnd = 1.0;             // seconds: every automatic announcement
constexpr double kOffWindowStart = 0.2;        // seconds: the announcement of Off

constexpr float kXRSoundVolume = 1.0f;  // full volume, 0 to 1

// Each request goes to the session's XRSound engine when it has one, and otherwise to the
// OrbiterSound client, whose guards refuse it when that library is not connected. The results
// are not read: a voice that cannot be loaded or played leaves the damper as it is.
void Load(std::int32_t slot) {
  if (xrsound::Engine* engine = moduleState.soundEngine) {
    engine->LoadWav(slot, kVoiceFiles[slot], xrsound::PlaybackType::Global);
  } else {
    LoadWave(moduleState.soundClientId, slot, kVoiceFiles[slot]);
  }
}

void Play(WaveSlot slot) {
  if (xrsound::Engine* engine = moduleState.soundEngine) {
    engine->PlayWav(slot, false, kXRSoundVolume);
  } else {
    PlayWave(moduleState.soundClientId, slot, 0, 254, 0);
  }
}

void Stop(WaveSlot slot) {
  if (xrsound::Engine* engine = moduleState.soundEngine) {
    engine->StopWav(slot);
  } else {
    StopWave(moduleState.soundClientId, slot);
  }
}

// Stopping the voice of the mode before cuts its announcement short if it is still playing.
void Announce(WaveSlot previous, WaveSlot slot) {
  Stop(previous);
  Play(slot);
}

// XRSound speaks only where OrbiterSound cannot: a library with all five routines keeps the
// session, whatever id it handed out.
xrsound::Engine* EngineWhereOrbiterSoundFailed() {
  return OrbiterSoundBound() ? nullptr : ConnectXRSound(kXRSoundName);
}

}  // namespace

void PrepareAnnouncements() {
  if (Usually(moduleState.soundReady != 0)) {
    return;
  }
  // An engine of an earlier session is gone with it.
  moduleState.soundEngine = nullptr;
  moduleState.soundClientId = ConnectMFD(kIdentifier);
  moduleState.soundEngine = EngineWhereOrbiterSoundFailed();
  for (std::int32_t slot = OffVoice; slot <= RudderAndRcsVoice; ++slot) {
    Load(slot);
  }
  // No second attempt before the next session, whatever the set-up achieved.
  moduleState.soundReady = 1;
}

void PollAnnounceChord(double simt) {
  if (!(GapSinceModeKey(simt) > kAnnounceChordHoldOff)) {
    return;
  }
  if (Usually(!RightCtrlChordHeld(VK_F12))) {
    return;
  }
  // The released modes leave the release flag set; the driving modes clear it on every step.
  if (moduleState.outputsReleased == 1) {
    Play(OffVoice);
  }
  if (moduleState.mode == Rcs) {
    Play(RcsVoice);
  }
  if (moduleState.mode == RudderOnly) {
    Play(RudderOnlyVoice);
  }
  if (moduleState.mode == RudderAndRcs) {
    Play(RudderAndRcsVoice);
  }
}

void AnnounceModeChange(double simt) {
  const double gap = GapSinceModeKey(simt);
  if (Usually(!(gap < kWindowEnd))) {
    return;
  }
  switch (moduleState.mode) {
    case Rcs:
      Announce(OffVoice, RcsVoice);
      break;
    case RudderOnly:
      Announce(RcsVoice, RudderOnlyVoice);
      break;
    case RudderAndRcs:
      Announce(RudderOnlyVoice, RudderAndRcsVoice);
      break;
    case Unset:
    case Off:
      // Only a chord switches to Off; a session that has seen none is still in Unset.
      if (gap > kOffWindowStart && moduleState.modeKeyCount != 1) {
        Announce(RudderAndRcsVoice, OffVoice);
      }
      break;
  }
}
