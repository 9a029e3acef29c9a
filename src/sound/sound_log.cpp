#include "sound/sound_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

std::int32_t logEntryCount = 0;

namespace {

constexpr std::int32_t kLastEntry = 100;  // entries 0 to 100: 101 for each load
constexpr const char* kHeader[] = {"Orbiter Sound Log Started", "*****************************",
                                   ""};

// Whether the log is missing altogether. A file that exists but cannot be read is not
// missing: it must be appended to, never created anew over its contents.
bool LogFileMissing() {
  std::FILE* file = std::fopen(kSoundLogFile, "rb");
  if (file) {
    std::fclose(file);
    return false;
  }
  return errno == ENOENT;
}

// The file is written in binary mode with explicit CR LF line ends, so that every build puts
// the same bytes on disk as a Windows text-mode stream would.
void WriteLine(std::FILE* file, const char* text) {
  std::fwrite(text, 1, std::strlen(text), file);
  std::fwrite("\r\n", 1, 2, file);
}

}  // namespace

void WriteSoundLog(const char* first, const char* second) {
  if (logEntryCount > kLastEntry) {
    return;
  }
  // Every attempt counts toward the cap, also one whose entry is dropped because the file
  // cannot be opened: the cap bounds what one load of the module does to the log.
  ++logEntryCount;

  const bool createFile = LogFileMissing();
  // Append mode creates a missing file and never truncates one that exists.
  std::FILE* file = std::fopen(kSoundLogFile, "ab");
  if (!file) {
    return;
  }
  if (createFile) {
    for (const char* line : kHeader) {
      WriteLine(file, line);
    }
  }
  for (const char* text : {first, second}) {
    if (text) {
      WriteLine(file, text);
    }
  }
  std::fclose(file);
}
