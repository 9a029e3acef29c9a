// A file that the rig writes, or its standard output for the path "-". Opened before anything is
// flown, so that a path that cannot be written fails before the flights; the first error of a
// write is kept and reported with its reason when the file is closed. Opening changes nothing
// in a file that is there: it is emptied by Start, once every output file has opened, and a
// run refused before that leaves it as it was.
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

  // Every output file has opened: empties the file, to be written afresh.
  void Start();
  // The run is refused: closes the file, and removes it if opening made it.
  void Discard();

  void Write(std::string_view text);
  // Flushes and closes; returns whether everything written reached the file.
  bool Close();

 private:
  void Fail(int error);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool made_ = false;  // whether opening created the file
  std::string problem_;
};

}  // namespace fly
