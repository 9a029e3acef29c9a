// A file that the rig writes, or its standard output for the path "-". Opened before anything is
// flown, so that a path that cannot be written fails before the flights; the first error of a
// write is kept and reported with its reason when the file is closed. Opening changes nothing
// in a file that is there: it is emptied by Start, once every output file has opened, and a
// run refused before that leaves it as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fly {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsStandardOutput() const { return path_ == "-"; }
  const std::string& Path() const { return path_; }
  // The open file, standard output for "-"; none when it could not be opened or is closed.
  std::FILE* Stream() const { return file_; }
  // Empty while every write so far has gone through, else "cannot write PATH: REASON".
  const std::string& Problem() const { return problem_; }

  // Every output file has opened: empties the file, to be written afresh.
  void Start();
  // The run is refused: closes the file, and removes it if opening made it (also where the
  // path is a symbolic link that pointed to nothing).
  void Discard();

  void Write(std::string_view text);
  // Flushes and closes; returns whether everything written reached the file.
  bool Close();

 private:
  void Fail(int error);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string made_;  // the file that opening created, by its own path; empty when it was there
  std::string problem_;
};

// A place that the rig writes to: an output file, or the stream that takes the tables.
struct Destination {
  std::string name;     // as the user gave it: "--svg plot.svg", "the tables on standard output"
  std::FILE* stream;    // none where nothing goes
  bool opened = false;  // opened by the rig by its name, not a stream the rig was started with
};

// Empty when no destination that the rig opened is the same regular file as another one;
// otherwise "NAME and NAME are the same file". Two names of one file each have their own
// position in it, so one would write over the other. Devices such as /dev/null are left alone,
// and so are the streams that the rig was started with, which share their position.
std::string SameFileProblem(const std::vector<Destination>& destinations);

}  // namespace fly
