#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace fly {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStandardOutput()) {
    file_ = stdout;
    return;
  }
  std::error_code ignored;
  made_ = !std::filesystem::exists(std::filesystem::symlink_status(path_, ignored));
  // Append mode opens for writing without emptying the file.
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    Fail(errno);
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
    if (made_) {
      std::remove(path_.c_str());
    }
  }
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Fail(int error) {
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
    file_ = nullptr;
  }
  return problem_.empty();
}

}  // namespace fly
