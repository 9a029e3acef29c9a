// The stand-in Orbiter.exe: loads Yawkeep.dll from the plug-in folder of a host's folder tree
// and runs a scenario against it, as the Linux tests run the same scenario against the module
// linked with the stand-in host. This is the run in StandInWorld.dll, to which Orbiter.exe
// hands control with its command line.
//
//   Orbiter.exe [--host DIR --module DLL] [--sound DIR] [--lowered-precision] [--print-calls]
//               SCENARIO
//
// --host DIR --module DLL  lay out DIR afresh, with the DLL copied to
//                          DIR\Modules\Plugin\Yawkeep.dll, and run there; DIR must be missing,
//                          empty, or laid out by the stand-in before, and DLL a file outside
//                          it. Without them the working directory is the host's folder as it
//                          stands, an installed add-on: every wave file the module loads must be
//                          in it, and it must not hold the files a run writes (the sound log,
//                          Modules\Plugin\OrbiterSound.dll), which the run removes as it ends
// --sound DIR              the stand-in OrbiterSound.dll, in DIR\complete and, for each entry
//                          point that a scenario may leave out, in DIR\without-NAME
// --lowered-precision      run the scenario a second time with the x87 precision control
//                          lowered to 24 bits before every callback; both runs must make the
//                          same calls with the same values, to the last digit
// --print-calls            print every callback and the calls it made
//
// Exits with 0 when everything passed, 1 when anything failed, 2 on a wrong command or a folder
// that the stand-in refuses to run in, as it would delete or write over files it did not make.
// A crash inside a callback is reported with the callback and ends the run with 3.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host_folder.h"
#include "scenario/scenario.h"
#include "wine_module.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path host;
  fs::path module;
  fs::path sound;
  fs::path scenario;
  bool loweredPrecision = false;
  bool printCalls = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool valueFollows = i + 1 < argc;
    if (word == "--host" && valueFollows) {
      options.host = fs::absolute(argv[++i]);
    } else if (word == "--module" && valueFollows) {
      options.module = fs::absolute(argv[++i]);
    } else if (word == "--sound" && valueFollows) {
      options.sound = fs::absolute(argv[++i]);
    } else if (word == "--lowered-precision") {
      options.loweredPrecision = true;
    } else if (word == "--print-calls") {
      options.printCalls = true;
    } else if (options.scenario.empty() && word.rfind("--", 0) != 0) {
      options.scenario = fs::absolute(word);
    } else {
      return false;
    }
  }
  return options.host.empty() == options.module.empty() && !options.scenario.empty();
}

struct Outcome {
  std::vector<std::string> failures;
  std::vector<std::string> transcript;
};

Outcome RunOnce(const scenario::Scenario& script, const Options& options,
                standin::Precision precision) {
  const standin::WaveFiles waveFiles =
      options.host.empty() ? standin::WaveFiles::Required : standin::WaveFiles::Assumed;
  standin::WineModule module(options.sound.string(), precision, waveFiles);
  Outcome outcome;
  outcome.failures = scenario::Run(script, module, standin::ObservableKinds());
  outcome.failures.insert(outcome.failures.end(), module.Problems().begin(),
                          module.Problems().end());
  outcome.transcript = module.Transcript();
  return outcome;
}

// Where two transcripts part, with the line before; empty when they are the same.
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

void Print(const std::vector<std::string>& transcript) {
  for (const std::string& line : transcript) {
    std::cout << line << "\n";
  }
}

}  // namespace

int standin::RunStandIn(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: Orbiter.exe [--host DIR --module DLL] [--sound DIR] "
                 "[--lowered-precision] [--print-calls] SCENARIO\n";
    return 2;
  }
  try {
    if (!options.host.empty()) {
      standin::CheckModule(options.module, options.host);
    }
    const scenario::Scenario script = scenario::ParseFile(options.scenario.string());
    std::optional<standin::HostFolder> host;
    std::optional<standin::InstalledFolder> installed;
    if (options.host.empty()) {
      installed.emplace(fs::current_path());
    } else {
      host.emplace(options.host, options.module);
    }
    const Outcome unchanged = RunOnce(script, options, standin::Precision::Unchanged);
    if (options.printCalls) {
      Print(unchanged.transcript);
    }
    int status = Report("as started", unchanged.failures);
    if (options.loweredPrecision) {
      standin::RemoveLogOfThisRun();
      const Outcome lowered = RunOnce(script, options, standin::Precision::Lowered);
      status |= Report("24-bit x87 precision", lowered.failures);
      const std::string difference = FirstDifference(unchanged.transcript, lowered.transcript);
      if (!difference.empty()) {
        status |= Report("24-bit x87 precision", {difference});
      }
    }
    std::cout << script.name << ": " << (status == 0 ? "passed" : "FAILED") << "\n";
    return status;
  } catch (const standin::Refusal& refusal) {
    std::cerr << "Orbiter.exe: " << refusal.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cout << options.scenario.filename().string() << ": " << error.what() << "\n";
    return 1;
  }
}
