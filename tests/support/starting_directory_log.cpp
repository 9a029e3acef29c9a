/*
 * Records the sound log's path, presence and bytes at construction and compares the file with them
 * on request.
 */
#include "support/starting_directory_log.h"

#include <fstream>
#include <iterator>

namespace yawkeep_test {
namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// current_path is absolute, so Change finds the same file after the working directory has moved.
StartingDirectoryLog::StartingDirectoryLog()
    : path_(std::filesystem::current_path() / "OrbiterSound_Log.txt"),
      existed_(std::filesystem::exists(path_)),
      bytes_(existed_ ? Bytes(path_) : "") {}

std::string StartingDirectoryLog::Change() const {
  const bool exists = std::filesystem::exists(path_);
  if (exists && !existed_) {
    return path_.string() + " appeared";
  }
  if (!exists && existed_) {
    return path_.string() + " was removed";
  }
  // Compares contents, so rewriting the same bytes is no change.
  if (exists && Bytes(path_) != bytes_) {
    return path_.string() + " was written to";
  }
  return "";
}

}  // namespace yawkeep_test
