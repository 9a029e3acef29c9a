// A fresh temporary directory that is the working directory for as long as the object lives.
//
// The module's sound client appends to its log file in the working directory at the start of
// every simulation session; each flight is one, so the rig keeps those entries out of the
// user's directory.
#pragma once

#include <filesystem>

namespace fly {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace fly
