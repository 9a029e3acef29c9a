// The sound log in the working directory that a test starts in, as it was then. A test that
// runs the module in a scratch directory must leave ctest's working directory as it found it;
// this says whether it did.
#pragma once

#include <filesystem>
#include <string>

namespace yawkeep_test {

class StartingDirectoryLog {
 public:
  StartingDirectoryLog();

  // How the log differs from what it was; empty when it is as it was.
  std::string Change() const;

 private:
  std::filesystem::path path_;
  bool existed_;
  std::string bytes_;
};

}  // namespace yawkeep_test
