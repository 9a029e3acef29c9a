#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace fly {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  file_ = IsStandardOutput() ? stdout : std::fopen(path_.c_str(), "wb");
  if (!file_) {
    Fail(errno);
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
