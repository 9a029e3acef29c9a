// The sound client's log, "OrbiterSound_Log.txt" in the working directory: one entry for each
// connection attempt, at most 101 entries for each load of the module.
#pragma once

#include <cstdint>

// The log's file name, relative to the working directory.
constexpr const char* kSoundLogFile = "OrbiterSound_Log.txt";

// Entries written (or attempted) since the module was loaded; never reset.
extern std::int32_t logEntryCount;

// Appends one line for each string that is not null. Creates the file, with its header, when
// there is none. Failures drop the entry quietly.
void WriteSoundLog(const char* first, const char* second);
