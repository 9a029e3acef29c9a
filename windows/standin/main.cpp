// The stand-in Orbiter.exe: lays out a host's folder tree, loads Yawkeep.dll from its plug-in
// folder, and runs a scenario against it, as the Linux tests run the same scenario against the
// module linked with the stand-in host.
//
//   Orbiter.exe --host DIR --module DLL [--lowered-precision] SCENARIO
//
// DIR is made afresh and becomes the working directory, with the DLL copied to
// DIR\Modules\Plugin\Yawkeep.dll. With --lowered-precision the scenario runs twice, first with
// the x87 precision control as the process started and then with it lowered to 24 bits before
// every callback, and both runs must make the same calls with the same values, to the last
// digit. Exits with 0 when everything passed, 1 when anything failed, 2 on a wrong command.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "wine_module.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path host;
  fs::path module;
  fs::path scenario;
  bool loweredPrecision = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--host" && i + 1 < argc) {
      options.host = fs::absolute(argv[++i]);
    } else if (word == "--module" && i + 1 < argc) {
      options.module = fs::absolute(argv[++i]);
    } else if (word == "--lowered-precision") {
      options.loweredPrecision = true;
    } else if (options.scenario.empty() && word.rfind("--", 0) != 0) {
      options.scenario = fs::absolute(word);
    } else {
      return false;
    }
  }
  return !options.host.empty() && !options.module.empty() && !options.scenario.empty();
}

// The host's folder tree, as a pilot's installation has it.
const char* const kModulePath = "Modules\\Plugin\\Yawkeep.dll";

void LayOutHost(const Options& options) {
  fs::remove_all(options.host);
  fs::create_directories(options.host / "Modules" / "Plugin");
  fs::copy_file(options.module, options.host / "Modules" / "Plugin" / "Yawkeep.dll");
  fs::current_path(options.host);
}

struct Outcome {
  std::vector<std::string> failures;
  std::vector<std::string> transcript;
};

Outcome RunOnce(const scenario::Scenario& script, standin::Precision precision) {
  standin::WineModule module(kModulePath, precision);
  Outcome outcome;
  outcome.failures = scenario::Run(script, module, standin::ObservableKinds());
  outcome.failures.insert(outcome.failures.end(), module.Problems().begin(),
                          module.Problems().end());
  outcome.transcript = module.Transcript();
  return outcome;
}

// The first line at which two transcripts part, with a few lines of context; empty when they
// are the same.
std::string FirstDifference(const std::vector<std::string>& left,
                            const std::vector<std::string>& right) {
  std::size_t at = 0;
  while (at < left.size() && at < right.size() && left[at] == right[at]) {
    ++at;
  }
  if (at == left.size() && at == right.size()) {
    return "";
  }
  auto lineOf = [](const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : "(the end)";
  };
  std::string text = "the calls part after " + std::to_string(at) + " lines of the transcript";
  if (at > 0) {
    text += ", at:\n  " + left[at - 1];
  }
  text += "\n with the precision as the process started:\n  " + lineOf(left, at);
  text += "\n with 24 bits:\n  " + lineOf(right, at);
  return text;
}

int Report(const std::string& what, const std::vector<std::string>& failures) {
  for (const std::string& failure : failures) {
    std::cout << what << ": " << failure << "\n";
  }
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: Orbiter.exe --host DIR --module DLL [--lowered-precision] SCENARIO\n";
    return 2;
  }
  try {
    const scenario::Scenario script = scenario::ParseFile(options.scenario.string());
    LayOutHost(options);
    const Outcome unchanged = RunOnce(script, standin::Precision::Unchanged);
    int status = Report("as started", unchanged.failures);
    if (options.loweredPrecision) {
      const Outcome lowered = RunOnce(script, standin::Precision::Lowered);
      status |= Report("24-bit x87 precision", lowered.failures);
      const std::string difference = FirstDifference(unchanged.transcript, lowered.transcript);
      if (!difference.empty()) {
        status |= Report("24-bit x87 precision", {difference});
      }
    }
    std::cout << script.name << ": " << (status == 0 ? "passed" : "FAILED") << "\n";
    return status;
  } catch (const std::exception& error) {
    std::cout << options.scenario.filename().string() << ": " << error.what() << "\n";
    return 1;
  }
}
