/*
 * Opens an output path without emptying it, so that a run can still be refused with an existing
 * file's contents kept. The caller then compares the open streams through SameFileProblem and
 * either calls Discard, or Start, Write and Close in that order. A null file_ marks a failed open
 * or a finished stream, and the other calls then leave it alone. Standard output is flushed but
 * never closed here.
 */
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace fly {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStandardOutput()) {
    file_ = stdout;
    return;
  }
  std::error_code ignored;
  // Followed through symbolic links: one that points to nothing makes its target.
  const bool there = std::filesystem::exists(std::filesystem::status(path_, ignored));
  // Append mode opens for writing without emptying the file.
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    Fail(errno);
  } else if (!there) {
    // Absolute and free of links, so Discard removes the file made here, not a link to it, even if
    // the working directory has changed since. Empty for a file that already existed, which
    // Discard keeps.
    made_ = std::filesystem::canonical(path_, ignored).string();
  }
}

void OutputFile::Start() {
  struct stat status {};
  // Devices such as /dev/null have no length to cut.
  if (file_ && !IsStandardOutput() && fstat(fileno(file_), &status) == 0 &&
      S_ISREG(status.st_mode) && ftruncate(fileno(file_), 0) != 0) {
    Fail(errno);
  }
}

void OutputFile::Discard() {
  if (file_ && !IsStandardOutput()) {
    std::fclose(file_);
    file_ = nullptr;
    if (!made_.empty()) {
      std::remove(made_.c_str());
    }
  }
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Fail(int error) {
  // Only the first failure is kept, as later ones often follow from it.
  if (problem_.empty()) {
    problem_ = "cannot write " + path_ + ": " + std::strerror(error);
  }
}

void OutputFile::Write(std::string_view text) {
  if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    Fail(errno);
  }
}

bool OutputFile::Close() {
  if (file_) {
    // Buffered writes meet a full disk only here.
    if (std::fflush(file_) != 0) {
      Fail(errno);
    }
    if (!IsStandardOutput() && std::fclose(file_) != 0) {
      Fail(errno);
    }
    // A second Close, such as the destructor's, skips the stream and returns the same result.
    file_ = nullptr;
  }
  return problem_.empty();
}

namespace {

std::optional<struct stat> RegularFile(std::FILE* stream) {
  struct stat status {};
  if (!stream || fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

std::string SameFileProblem(const std::vector<Destination>& destinations) {
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const std::optional<struct stat> one = RegularFile(destinations[i].stream);
    for (std::size_t j = i + 1; one && j < destinations.size(); ++j) {
      const std::optional<struct stat> other = RegularFile(destinations[j].stream);
      // Device and inode match whatever the spelling: a.csv and ./a.csv clash. Two streams that
      // were both already open, as after 2>&1, may share a file.
      if ((destinations[i].opened || destinations[j].opened) && other &&
          one->st_dev == other->st_dev && one->st_ino == other->st_ino) {
        return destinations[i].name + " and " + destinations[j].name + " are the same file";
      }
    }
  }
  return "";
}

}  // namespace fly
