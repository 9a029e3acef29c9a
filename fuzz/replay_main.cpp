// Plays inputs of the fuzzer's format, files or directories of them, through the same checks
// without libFuzzer: the seed corpus in every test run, or one input that a fuzzer run kept.
//
//   yawkeep_replay INPUT_OR_DIRECTORY...
//
// Every input is read before any is played: one that cannot be read, one longer than the
// fuzzer's longest, or a directory that cannot be read is refused with the status 2, and so are
// arguments that name no input at all. The status is 1 when an input breaks an invariant, or when
// the closing line of counts cannot be written.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuzz/host_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRefused = 2;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage: yawkeep_replay INPUT_OR_DIRECTORY...\n"
    "  plays each input of the fuzzer's format, and every file of each directory, through the\n"
    "  fuzzer's checks; names each input's broken invariants on standard error and ends with\n"
    "  \"N passed, N failed\" (status 1 when any failed, 2 for an input that cannot be read\n"
    "  or is longer than the fuzzer's inputs, 4096 bytes)\n";

// The fuzzer's longest input, its -max_len in scripts/fuzz.sh: a longer file is none of its
// inputs, and reading it whole could take any amount of memory and time (/dev/zero never ends).
constexpr std::size_t kLongestInput = 4096;

using Inputs = std::vector<std::pair<std::string, std::string>>;

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "%s\n", problem.c_str());
  return kRefused;
}

// The whole file, or nothing with the reason in `problem`. No more than one byte past the
// longest input is read: a longer file is refused as soon as that byte is there.
std::optional<std::string> ReadFile(const fs::path& path, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    problem = path.string() + ": cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes(kLongestInput + 1, '\0');
  const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  const int error = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    problem = path.string() + ": cannot be read: " + std::strerror(error);
    return std::nullopt;
  }
  if (read > kLongestInput) {
    problem = path.string() + ": longer than " + std::to_string(kLongestInput) +
              " bytes, the fuzzer's longest input";
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

// Every input the arguments name, read; empty with the reason in `problem` when one cannot be.
Inputs ReadInputs(int argc, char** argv, std::string& problem) {
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!fs::is_directory(argv[i], error)) {
      paths.emplace_back(argv[i]);
      continue;
    }
    for (fs::directory_iterator entry(argv[i], error), end; !error && entry != end;
         entry.increment(error)) {
      paths.push_back(entry->path());
    }
    if (error) {
      problem = std::string(argv[i]) + ": cannot be read: " + error.message();
      return {};
    }
  }
  Inputs inputs;
  for (const fs::path& path : paths) {
    std::optional<std::string> bytes = ReadFile(path, problem);
    if (!bytes) {
      return {};
    }
    inputs.emplace_back(path.string(), std::move(*bytes));
  }
  return inputs;
}

int Replay(const Inputs& inputs) {
  int failed = 0;
  for (const auto& [name, bytes] : inputs) {
    const auto problems =
        host_run::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const auto& problem : problems) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
    }
    failed += problems.empty() ? 0 : 1;
  }
  std::printf("%zu passed, %d failed\n", inputs.size() - failed, failed);
  // The counts are the run's only result: losing them is a failure of its own.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "yawkeep_replay: cannot write standard output: %s\n",
                 std::strerror(errno));
    return kFailed;
  }
  return failed == 0 ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  for (int i = 1; i < argc; ++i) {
    if (!*argv[i]) {
      return Refuse("an empty name is no input or directory of inputs");
    }
    // Inputs that a fuzzer run keeps have names of hexadecimal digits; a name that starts with
    // a dash is an option, and this tool has none but --help.
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "yawkeep_replay: unknown option %s\n%s", argv[i], kUsage);
      return kRefused;
    }
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kRefused;
  }
  try {
    std::string problem;
    const Inputs inputs = ReadInputs(argc, argv, problem);
    if (!problem.empty()) {
      return Refuse(problem);
    }
    if (inputs.empty()) {
      // Every argument was a directory, and each was empty.
      std::string directories = argv[1];
      for (int i = 2; i < argc; ++i) {
        directories += std::string(i + 1 == argc ? " and " : ", ") + argv[i];
      }
      std::fprintf(stderr, "yawkeep_replay: nothing to play: %s %s no input\n%s",
                   directories.c_str(), argc == 2 ? "holds" : "hold", kUsage);
      return kRefused;
    }
    host_run::MakeScratchDirectory();
    return Replay(inputs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "yawkeep_replay: %s\n", error.what());
    return kFailed;
  }
}
