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
//                          Modules\Plugin\OrbiterSound.dll and Modules\Plugin\XRSound.dll),
//                          which the run removes as it ends
// --sound DIR              the stand-in OrbiterSound.dll, in DIR\complete and, for each entry
//                          point that a scenario may leave out, in DIR\without-NAME; the stand-in
//                          XRSound.dll in DIR\XRSound\complete and, without its engine request,
//                          in DIR\XRSound\without-GetModuleXRSoundEngineInstance
// --lowered-precision      run the scenario a second time with the x87 precision control
//                          lowered to 24 bits before every callback; both runs must make the
//                          same calls with the same values, to the last digit
// --print-calls            print every case's title, every load of the module, and every
//                          callback with the calls it made, as they come
//
// Any path may hold letters beyond ASCII: the command line is read as Windows keeps it, in wide
// characters, and every file is opened by its wide name.
//
// Exits with 0 when everything passed, 1 when anything failed, 2 on a wrong command or a folder
// that the stand-in refuses to run in, as it would delete or write over files it did not make.
// A crash inside a callback is reported with the callback and ends the run with 3.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "callback_crash.h"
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

bool ParseOptions(const std::vector<std::wstring>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& word = arguments[i];
    const bool valueFollows = i + 1 < arguments.size();
    if (word == L"--host" && valueFollows) {
      options.host = fs::absolute(arguments[++i]);
    } else if (word == L"--module" && valueFollows) {
      options.module = fs::absolute(arguments[++i]);
    } else if (word == L"--sound" && valueFollows) {
      options.sound = fs::absolute(arguments[++i]);
    } else if (word == L"--lowered-precision") {
      options.loweredPrecision = true;
    } else if (word == L"--print-calls") {
      options.printCalls = true;
    } else if (options.scenario.empty() && word.rfind(L"--", 0) != 0) {
      options.scenario = fs::absolute(word);
    } else {
      return false;
    }
  }
  return options.host.empty() == options.module.empty() && !options.scenario.empty();
}

// As scenario::ParseFile reads it, but by the file's wide name.
scenario::Scenario ReadScenario(const fs::path& file) {
  std::ifstream stream(file);
  if (!stream) {
    throw std::runtime_error(file.u8string() + ": cannot be read");
  }
  return scenario::Parse(stream, file.filename().u8string());
}

// ---- The transcript, line by line as the calls come ----

// The title of the case that each load of the module starts, or none: scenario::Run loads the
// module once before the scenario's first line, and again at every case and load line, in order.
std::vector<std::string> CaseTitlesByLoad(const scenario::Scenario& script) {
  std::vector<std::string> titles = {""};
  for (const scenario::Action& action : script.actions) {
    if (action.verb == "case") {
      std::string title = "case";
      for (const std::string& word : action.words) {
        title += " " + word;
      }
      titles.push_back(title);
    } else if (action.verb == "load") {
      titles.push_back("");
    }
  }
  return titles;
}

// Passes the module's transcript on with the title of each case before the load that starts it.
standin::TranscriptLine WithCaseTitles(const scenario::Scenario& script,
                                       standin::TranscriptLine next) {
  return [titles = CaseTitlesByLoad(script), loads = std::size_t{0},
          next = std::move(next)](const std::string& line) mutable {
    if (line == standin::kLoadLine) {
      if (loads < titles.size() && !titles[loads].empty()) {
        next(titles[loads]);
      }
      ++loads;
    }
    next(line);
  };
}

// The transcript of the run with the precision as the process started, kept in a file of the
// temporary folder for the run with 24 bits to be compared with, line by line: in memory it
// would grow with the scenario.
class TranscriptFile {
 public:
  TranscriptFile()
      : path_(fs::temp_directory_path() /
              ("Yawkeep stand-in transcript " + std::to_string(GetCurrentProcessId()) + ".txt")),
        removeAtCrash_([this] { Remove(); }) {
    output_.open(path_, std::ios::binary | std::ios::trunc);
    if (!output_) {
      throw std::runtime_error("cannot write " + path_.u8string());
    }
  }
  ~TranscriptFile() { Remove(); }
  TranscriptFile(const TranscriptFile&) = delete;
  TranscriptFile& operator=(const TranscriptFile&) = delete;

  void Write(const std::string& line) { output_ << line << '\n'; }

  // The file to read back, once the transcript is complete.
  const fs::path& Finish() {
    output_.close();
    if (output_.fail()) {
      throw std::runtime_error("cannot write " + path_.u8string());
    }
    return path_;
  }

 private:
  void Remove() {
    output_.close();
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  fs::path path_;
  std::ofstream output_;
  standin::AtCrash removeAtCrash_;
};

// Compares each line of a transcript with the same line of one kept in a file, and keeps where
// the two part: the line before, and the line of each there.
class TranscriptComparison {
 public:
  explicit TranscriptComparison(const fs::path& kept) : kept_(kept, std::ios::binary) {
    if (!kept_) {
      throw std::runtime_error("cannot read " + kept.u8string());
    }
  }

  void Compare(const std::string& line) {
    if (parted_) {
      return;
    }
    std::string keptLine;
    if (!std::getline(kept_, keptLine)) {
      Part(kEnd, line);
    } else if (keptLine != line) {
      Part(keptLine, line);
    } else {
      before_ = line;
      ++same_;
    }
  }

  // Where the two part; empty when they are the same to the end of both.
  std::string Difference() {
    std::string keptLine;
    if (!parted_ && std::getline(kept_, keptLine)) {
      Part(keptLine, kEnd);
    }
    if (!parted_) {
      return "";
    }
    std::string text = "the calls part after " + std::to_string(same_) + " lines of the transcript";
    if (same_ > 0) {
      text += ", at:\n  " + before_;
    }
    text += "\n with the precision as the process started:\n  " + keptLine_;
    text += "\n with 24 bits:\n  " + line_;
    return text;
  }

 private:
  static constexpr const char* kEnd = "(the end)";

  void Part(std::string keptLine, std::string line) {
    parted_ = true;
    keptLine_ = std::move(keptLine);
    line_ = std::move(line);
  }

  std::ifstream kept_;
  std::size_t same_ = 0;
  std::string before_;
  bool parted_ = false;
  std::string keptLine_;
  std::string line_;
};

// ---- The run ----

std::vector<std::string> RunOnce(const scenario::Scenario& script, const Options& options,
                                 standin::Precision precision, standin::TranscriptLine transcript) {
  const standin::WaveFiles waveFiles =
      options.host.empty() ? standin::WaveFiles::Required : standin::WaveFiles::Assumed;
  standin::WineModule module(options.sound, precision, waveFiles,
                             WithCaseTitles(script, std::move(transcript)));
  std::vector<std::string> failures = scenario::Run(script, module, standin::ObservableKinds());
  failures.insert(failures.end(), module.Problems().begin(), module.Problems().end());
  return failures;
}

int Report(const std::string& what, const std::vector<std::string>& failures) {
  for (const std::string& failure : failures) {
    std::cout << what << ": " << failure << "\n";
  }
  return failures.empty() ? 0 : 1;
}

// Runs the scenario, and again with 24 bits when asked; the exit status.
int RunScenario(const scenario::Scenario& script, const Options& options) {
  std::optional<TranscriptFile> kept;
  if (options.loweredPrecision) {
    kept.emplace();
  }
  auto firstRun = [&](const std::string& line) {
    if (options.printCalls) {
      std::cout << line << '\n';
    }
    if (kept) {
      kept->Write(line);
    }
  };
  int status =
      Report("as started", RunOnce(script, options, standin::Precision::Unchanged, firstRun));
  if (options.loweredPrecision) {
    standin::RemoveLogOfThisRun();
    TranscriptComparison comparison(kept->Finish());
    status |= Report("24-bit x87 precision",
                     RunOnce(script, options, standin::Precision::Lowered,
                             [&](const std::string& line) { comparison.Compare(line); }));
    const std::string difference = comparison.Difference();
    if (!difference.empty()) {
      status |= Report("24-bit x87 precision", {difference});
    }
  }
  return status;
}

}  // namespace

int standin::RunStandIn(const std::vector<std::wstring>& arguments) {
  Options options;
  if (!ParseOptions(arguments, options)) {
    std::cerr << "usage: Orbiter.exe [--host DIR --module DLL] [--sound DIR] "
                 "[--lowered-precision] [--print-calls] SCENARIO\n";
    return 2;
  }
  try {
    if (!options.host.empty()) {
      standin::CheckModule(options.module, options.host);
    }
    const scenario::Scenario script = ReadScenario(options.scenario);
    std::optional<standin::HostFolder> host;
    std::optional<standin::InstalledFolder> installed;
    if (options.host.empty()) {
      installed.emplace(fs::current_path());
    } else {
      host.emplace(options.host, options.module);
    }
    const int status = RunScenario(script, options);
    std::cout << script.name << ": " << (status == 0 ? "passed" : "FAILED") << "\n";
    return status;
  } catch (const standin::Refusal& refusal) {
    std::cerr << "Orbiter.exe: " << refusal.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cout << options.scenario.filename().u8string() << ": " << error.what() << "\n";
    return 1;
  }
}
