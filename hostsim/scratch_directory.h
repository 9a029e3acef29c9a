// A fresh temporary directory that is the working directory for as long as the object lives.
//
// The module's sound client appends to its log file in the working directory at the start of
// every simulation session, so tests and tools run the module in one of these and keep those
// entries out of the user's directory.
#pragma once

#include <filesystem>

namespace hostsim {

// The folder that temporary files go into, and the variable that named it (none for /tmp): the
// first of TMPDIR, TMP, TEMP and TEMPDIR that is set, as the standard library looks, except that
// an empty value counts as unset, as POSIX tools take it.
struct TemporaryFolder {
  std::filesystem::path path;
  const char* variable = nullptr;
};
TemporaryFolder TemporaryDirectory();

class ScratchDirectory {
 public:
  // Made in TemporaryDirectory().
  ScratchDirectory();
  // Goes back to the previous working directory and removes this one with all it holds, also
  // where a test took away the permissions of the directory itself.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace hostsim
