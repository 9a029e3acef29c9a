// A stand-in for the OrbiterSound 3.5 library in the process: its entry points record every
// call, with its arguments, into the world's trace.
#pragma once

#include <cstdint>
#include <string>

namespace hostsim {

struct SoundLibraryOptions {
  std::string missingEntry;  // the name of an entry point the library lacks; empty for none
  int clientId = 0;          // what GetMFDId hands out
  int loadResult = 1;
  int playResult = 1;
  int stopResult = 1;
};

// Puts the library into the process, replacing one that is there.
void InstallSoundLibrary(const SoundLibraryOptions& options);
// Takes it out of the process.
void RemoveSoundLibrary();

// The library's answer to a load of a wave whose file it cannot find: traced as every load is,
// with the result 0, whatever result the library was installed with.
std::int32_t RefuseWaveLoad(std::int32_t id, std::int32_t slot, const char* fileName,
                            std::int32_t flag);

}  // namespace hostsim
