// For the tests of what an interrupted tool leaves behind: loaded into the tool ahead of the C
// library, it raises the signal that YAWKEEP_STOP_AT_RENAME gives by its number when the tool
// renames a file, the moment that a finished file would take its place, when every file that the
// tool writes is there. A tool that the signal does not stop sees the rename fail.
#include <cerrno>
#include <csignal>
#include <cstdlib>

extern "C" int rename(const char*, const char*) {
  if (const char* signal = std::getenv("YAWKEEP_STOP_AT_RENAME")) {
    std::raise(std::atoi(signal));
  }
  errno = EIO;
  return -1;
}
