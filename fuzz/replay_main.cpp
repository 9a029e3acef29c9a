// Plays inputs of the fuzzer's format, files or directories of them, through the same checks
// without libFuzzer: the seed corpus in every test run, or one input that a fuzzer run kept.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/host_run.h"

namespace fs = std::filesystem;

namespace {

// Loads each input into memory before main runs the first one, so an empty name or a file that
// cannot be opened ends the program with status 2 and no partial results.
std::vector<std::pair<std::string, std::string>> ReadInputs(int argc, char** argv) {
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) {
    if (!*argv[i]) {
      std::fprintf(stderr, "an empty name is no input or directory of inputs\n");
      std::exit(2);
    }
    if (fs::is_directory(argv[i])) {
      // One level only, in whatever order the file system gives, so the order of the reports can
      // differ between machines.
      for (const auto& entry : fs::directory_iterator(argv[i])) {
        paths.push_back(entry.path());
      }
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const fs::path& path : paths) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      std::exit(2);
    }
    inputs.emplace_back(path.string(), std::string{std::istreambuf_iterator<char>(file),
                                                   std::istreambuf_iterator<char>()});
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const auto inputs = ReadInputs(argc, argv);
  // Reached without arguments, and also when the directories given hold no entries, so that an
  // empty corpus does not count as a pass.
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s INPUT_OR_DIRECTORY...\n", argv[0]);
    return 2;
  }
  host_run::MakeScratchDirectory();
  int failed = 0;
  for (const auto& [name, bytes] : inputs) {
    const auto problems =
        host_run::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const auto& problem : problems) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
    }
    // Counts inputs, not problems: one input with three problems prints three lines but adds 1,
    // which keeps the subtraction below from going under zero.
    failed += problems.empty() ? 0 : 1;
  }
  std::printf("%zu passed, %d failed\n", inputs.size() - failed, failed);
  return failed == 0 ? 0 : 1;
}
