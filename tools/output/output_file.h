// A file that a tool writes (the rig, the drawing of the window, the benchmark, the fuzzer's
// seeds), or its standard output for the path "-". Opened before the tool's work, so that a path
// that cannot be written fails before anything is done; the first error of a
// write is kept and reported with its reason when the file is closed. Opening changes nothing
// in a file that is there, and a run refused before Start leaves it as it was. From Start on, a
// regular file is written as a new file beside it, which Close renames into its place once it is
// complete: a run that fails or is interrupted leaves the file as it was, and two runs that write
// one file at once each put a whole file there, the later one's. A path that names nothing yet
// has its new file made beside it when it is opened, which shows that its folder takes one, and
// is made itself only by that rename: a run that is killed leaves at most the file beside it. A
// device, such as /dev/null, a FIFO or anything else that is not a regular file is written in
// place, never replaced.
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
  // The open file, standard output for "-"; for a path that names nothing yet, the file written
  // in its place, which a second output file of that path writes into too. None when it could
  // not be opened or is closed.
  std::FILE* Stream() const { return file_; }
  // Empty while every write so far has gone through, else "cannot write PATH: REASON".
  const std::string& Problem() const { return problem_; }

  // Every output file has opened: from here on the file is written afresh, beside its target
  // when that is a regular file.
  void Start();
  // The run is refused: closes the file, and removes the file beside it that opening made for
  // a path that named nothing (also a symbolic link that pointed to nothing).
  void Discard();

  void Write(std::string_view text);
  // Flushes and closes, and puts the file written beside the target in its place; returns
  // whether everything written reached the file. A file that did not is taken away, and the
  // target is left as it was, or not made.
  bool Close();

 private:
  void Fail(int error);
  // Opens a path that names nothing: the file beside it, or the one another output file of that
  // path writes.
  void OpenMissing();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::FILE* target_ = nullptr;    // the target, held open while a file beside it is written
  std::string targetPath_;         // the target by its own path, where that file goes
  std::string written_;            // the file being written beside the target; empty when none is
  bool sharesFileBeside_ = false;  // writes the file beside another output file's target
  std::string problem_;
};

// For a handler of a signal that stops the rig: removes every file being written beside its
// target and the scratch directory, with nothing but calls that
// are safe there.
void RemoveUnfinishedFiles();

// For a tool that works in a scratch directory that holds nothing but the one file named: the
// stopping signals take both away as well, until ForgetScratchDirectory, called before the
// directory goes.
void RemoveScratchDirectoryOnSignal(const std::string& directory, const std::string& file);
void ForgetScratchDirectory();

// Hands the signals that stop a tool to the handler: SIGINT, SIGTERM, SIGHUP, SIGQUIT (Ctrl+\)
// and SIGPIPE, whose reader of standard output went away. A signal that the tool was started to
// ignore stays ignored.
void HandleStoppingSignals(void (*handler)(int));

// For a tool with nothing else to take away: the stopping signals remove the unfinished files
// and then end it by the same signal.
void RemoveUnfinishedFilesOnSignal();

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
