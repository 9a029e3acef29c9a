#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace fly {
namespace {

// The files that an interrupted run must take away, as a signal handler can read them: a path
// in a slot is complete before the slot is marked in use.
struct Unfinished {
  char path[4096];
  volatile std::sig_atomic_t inUse;
};
Unfinished unfinished[8];

void Track(const std::string& path) {
  for (Unfinished& slot : unfinished) {
    if (!slot.inUse && path.size() < sizeof slot.path) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.inUse = 1;
      return;
    }
  }
}

void Untrack(const std::string& path) {
  for (Unfinished& slot : unfinished) {
    if (slot.inUse && path == slot.path) {
      slot.inUse = 0;
    }
  }
}

// A new file in the target's folder, with the permissions given, for the file to be written in;
// empty with errno set when none can be made.
std::string FileBeside(const std::string& target, mode_t mode, std::FILE*& stream) {
  const std::filesystem::path path(target);
  std::string name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int made = mkstemp(name.data());
  if (made < 0) {
    return "";
  }
  Track(name);
  if (fchmod(made, mode & 07777) != 0 || !(stream = fdopen(made, "wb"))) {
    const int error = errno;
    close(made);
    unlink(name.c_str());
    Untrack(name);
    errno = error;
    return "";
  }
  return name;
}

// The permissions that the system gives a file that a program creates for anyone to read and
// write: 0666 less the umask, which can only be read by setting it.
mode_t NewFileMode() {
  const mode_t mask = umask(077);
  umask(mask);
  return 0666 & ~mask;
}

// Where a path that names nothing would be made: through every symbolic link that points to
// nothing, with every folder on the way resolved, so that two spellings of it come out the same.
std::string MissingTarget(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path at(path);
  for (int links = 0; links < 40 && std::filesystem::is_symlink(at, ignored); ++links) {
    const std::filesystem::path to = std::filesystem::read_symlink(at, ignored);
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(at, ignored), ignored);
  return (resolved.empty() ? at : resolved).string();
}

// The targets that are not there yet, each with the file being written in its place: a second
// output file of one of them writes into that file, in which the tool can tell the two are one.
std::vector<std::pair<std::string, std::string>> missingTargets;

void ForgetMissingTarget(const std::string& beside) {
  for (auto at = missingTargets.begin(); at != missingTargets.end(); ++at) {
    if (at->second == beside) {
      missingTargets.erase(at);
      return;
    }
  }
}

// The scratch directory and its file, as a signal handler can read them: the directory's name is
// set last, and cleared first.
char scratchFile[4096];
char scratchDirectory[4096];

}  // namespace

void RemoveScratchDirectoryOnSignal(const std::string& directory, const std::string& file) {
  const std::string path = directory + "/" + file;
  if (path.size() >= sizeof scratchFile) {
    return;
  }
  std::memcpy(scratchFile, path.c_str(), path.size() + 1);
  std::memcpy(scratchDirectory, directory.c_str(), directory.size() + 1);
}

void ForgetScratchDirectory() { scratchDirectory[0] = '\0'; }

void RemoveUnfinishedFiles() {
  for (Unfinished& slot : unfinished) {
    if (slot.inUse) {
      unlink(slot.path);
    }
  }
  if (scratchDirectory[0]) {
    unlink(scratchFile);
    rmdir(scratchDirectory);
  }
}

namespace {

extern "C" void RemoveAndStop(int signal) {
  RemoveUnfinishedFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void HandleStoppingSignals(void (*handler)(int)) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    // Asked before anything is installed: a handler put in place for a moment could take a
    // signal that the tool was started to ignore, under nohup or with SIGPIPE ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction stopping {};
    stopping.sa_handler = handler;
    stopping.sa_flags = SA_RESTART;
    sigemptyset(&stopping.sa_mask);
    sigaction(signal, &stopping, nullptr);
  }
}

void RemoveUnfinishedFilesOnSignal() { HandleStoppingSignals(RemoveAndStop); }

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStandardOutput()) {
    file_ = stdout;
    return;
  }
  std::error_code ignored;
  // Followed through symbolic links: one that points to nothing leads to where its target goes.
  if (!std::filesystem::exists(std::filesystem::status(path_, ignored))) {
    OpenMissing();
    return;
  }
  // Append mode opens for writing without emptying the file.
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    Fail(errno);
    return;
  }
  // Taken now, in the directory the path is relative to; where a link leads to the file, the
  // file itself, so that the link stays as it is.
  targetPath_ = std::filesystem::canonical(path_, ignored).string();
}

void OutputFile::OpenMissing() {
  targetPath_ = MissingTarget(path_);
  for (const auto& [target, beside] : missingTargets) {
    if (target == targetPath_) {
      file_ = std::fopen(beside.c_str(), "ab");
      sharesFileBeside_ = file_ != nullptr;
      if (!file_) {
        Fail(errno);
      }
      return;
    }
  }
  // The target itself is made only when the file is whole: a run that is killed, which no
  // handler sees, can leave nothing but this file.
  written_ = FileBeside(targetPath_, NewFileMode(), file_);
  if (written_.empty()) {
    Fail(errno);
    return;
  }
  missingTargets.emplace_back(targetPath_, written_);
}

void OutputFile::Start() {
  struct stat status {};
  // Devices such as /dev/null, FIFOs and sockets are written in place; a target that was not
  // there has its file beside it already.
  if (!file_ || IsStandardOutput() || !written_.empty() || sharesFileBeside_ ||
      fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) {
    return;
  }
  std::FILE* beside = nullptr;
  written_ = targetPath_.empty() ? "" : FileBeside(targetPath_, status.st_mode, beside);
  if (written_.empty()) {
    // Nothing is written then, not even into the target as it is.
    Fail(targetPath_.empty() ? ENOENT : errno);
    beside = nullptr;
  }
  target_ = file_;
  file_ = beside;
}

void OutputFile::Discard() {
  if (file_ && !IsStandardOutput()) {
    std::fclose(file_);
    file_ = nullptr;
    if (!written_.empty()) {
      std::remove(written_.c_str());
      Untrack(written_);
      ForgetMissingTarget(written_);
      written_.clear();
    }
  }
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Fail(int error) {
  if (problem_.empty()) {
    problem_ = "cannot write " + (IsStandardOutput() ? std::string("standard output") : path_) +
               ": " + std::strerror(error);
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
  if (!written_.empty()) {
    if (!problem_.empty() || std::rename(written_.c_str(), targetPath_.c_str()) != 0) {
      Fail(errno);
      std::remove(written_.c_str());
    }
    Untrack(written_);
    ForgetMissingTarget(written_);
    written_.clear();
  }
  if (target_) {
    std::fclose(target_);
    target_ = nullptr;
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
      if ((destinations[i].opened || destinations[j].opened) && other &&
          one->st_dev == other->st_dev && one->st_ino == other->st_ino) {
        return destinations[i].name + " and " + destinations[j].name + " are the same file";
      }
    }
  }
  return "";
}

}  // namespace fly
