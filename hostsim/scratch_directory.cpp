/*
 * Saves the working directory, makes a uniquely named folder under the temporary one and moves
 * into it; destruction moves back out before deleting the folder.
 */
#include "hostsim/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace hostsim {

TemporaryFolder TemporaryDirectory() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      return {value, variable};
    }
  }
  return {"/tmp", nullptr};
}

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  // mkdtemp overwrites the six X's in place, so the name must be a writable string, and path_ can
  // be taken from it only afterwards.
  std::string name = (TemporaryDirectory().path / "yawkeep-XXXXXX").string();
  if (!mkdtemp(name.data())) {
    throw std::system_error(errno, std::generic_category(), "cannot create " + name);
  }
  path_ = name;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // A destructor must not throw, so each step reports into this code and the next one runs even if
  // it failed.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace hostsim
