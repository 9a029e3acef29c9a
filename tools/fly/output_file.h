// A file that the rig writes, or its standard output for the path "-". Opened before anything is
// flown, so that a path that cannot be written fails before the flights; the first error of a
// write is kept and reported with its reason when the file is closed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fly {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsStandardOutput() const { return path_ == "-"; }
  // Empty while every write so far has gone through, else "cannot write PATH: REASON".
  const std::string& Problem() const { return problem_; }

  void Write(std::string_view text);
  // Flushes and closes; returns whether everything written reached the file.
  bool Close();

 private:
  void Fail(int error);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string problem_;
};

}  // namespace fly
