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
// Exits with 0 when everything passed, 1 when anything failed (a write among it: a full disk, or
// a standard output that cannot take the result, which is then named on standard error), 2 on a
// wrong command (an empty path, or a scenario that is not there or is a folder, among them) or a
// folder that the stand-in refuses to run in, as it would delete or write over files it did not
// make, or that another run uses at the same time. A crash inside a
// callback is reported with the callback and ends the run with 3. Ctrl+C (or SIGTERM through
// wine.sh) stops the run before its next callback, with its files removed or, in a --host
// folder, listed, as after a crash, and ends it with 130. --help prints the options.
#include <cerrno>
#include <cstdio>
#include <cstring>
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
#include "scenario/run.h"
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
  bool help = false;
};

constexpr const char* kUsage =
    "usage: Orbiter.exe [--host DIR --module DLL] [--sound DIR] [--lowered-precision] "
    "[--print-calls] SCENARIO\n";

constexpr const char* kHelp =
    "Runs the scenario against Yawkeep.dll and tells whether every case passed.\n"
    "  --host DIR --module DLL  lay out DIR as a host's folder, with the DLL copied to\n"
    "                           DIR\\Modules\\Plugin\\Yawkeep.dll, and run there; DIR must be\n"
    "                           missing, empty, or laid out by the stand-in before. Without\n"
    "                           them the working directory is the host's folder as it stands\n"
    "  --sound DIR              the stand-in sound libraries, as the build makes them\n"
    "  --lowered-precision      run again with the x87 precision lowered to 24 bits, and\n"
    "                           require the very same calls\n"
    "  --print-calls            print every case, load, callback and call as they come\n"
    "Exits with 0 when everything passed, 1 when anything failed, 2 on a wrong command or a\n"
    "folder it refuses, 3 on a crash inside a callback and 130 when interrupted.\n";

// The value of an option that takes a path: set once, and not empty.
std::string TakePath(const std::wstring& name, const std::wstring* value, fs::path& path) {
  const std::string option = fs::path(name).u8string();
  if (!value) {
    return option + " needs a value";
  }
  if (!path.empty()) {
    return option + " is given twice";
  }
  if (value->empty()) {
    return option + " is empty: give it a path";
  }
  path = fs::absolute(*value);
  return "";
}

// Reads the command line into the options; what is wrong with it, or nothing.
std::string ParseOptions(const std::vector<std::wstring>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& word = arguments[i];
    const std::wstring* value = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    std::string problem;
    if (word == L"--help" || word == L"-h") {
      options.help = true;
      return "";
    } else if (word == L"--host") {
      problem = TakePath(word, value, options.host);
      ++i;
    } else if (word == L"--module") {
      problem = TakePath(word, value, options.module);
      ++i;
    } else if (word == L"--sound") {
      problem = TakePath(word, value, options.sound);
      ++i;
    } else if (word == L"--lowered-precision") {
      options.loweredPrecision = true;
    } else if (word == L"--print-calls") {
      options.printCalls = true;
    } else if (word.rfind(L"-", 0) == 0 && word.size() > 1) {
      problem = "unknown option " + fs::path(word).u8string();
    } else if (word.empty()) {
      problem = "the scenario is empty: give it a path";
    } else if (!options.scenario.empty()) {
      problem = "one scenario at a time, not " + options.scenario.filename().u8string() + " and " +
                fs::path(word).filename().u8string();
    } else {
      options.scenario = fs::absolute(word);
    }
    if (!problem.empty()) {
      return problem;
    }
  }
  if (!options.module.empty() && options.host.empty()) {
    return "--module goes with --host: the module is copied into the folder that --host lays "
           "out; without both, the working directory's Modules\\Plugin\\Yawkeep.dll is run";
  }
  if (!options.host.empty() && options.module.empty()) {
    return "--host needs --module, the module to copy into the folder";
  }
  if (options.scenario.empty()) {
    return "no scenario given";
  }
  return "";
}

// As scenario::ParseFile reads it, but by the file's wide name. A scenario that is not there, a
// folder, or a file that cannot be opened is a wrong command, refused before anything is touched.
scenario::Scenario ReadScenario(const fs::path& file) {
  const std::string refusing = "refusing the scenario " + file.u8string() + ": ";
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) {
    throw standin::Refusal(refusing + "there is no such file");
  }
  if (fs::is_directory(status)) {
    throw standin::Refusal(refusing + "it is a folder; name a scenario file (NAME.scn)");
  }
  std::ifstream stream(file);
  if (!stream) {
    throw standin::Refusal(refusing + "it cannot be read");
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

// The run, from its command line to its exit status.
int RunCommand(const std::vector<std::wstring>& arguments) {
  Options options;
  const std::string problem = ParseOptions(arguments, options);
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (!problem.empty()) {
    std::cerr << "Orbiter.exe: " << problem << "\n" << kUsage;
    return 2;
  }
  try {
    if (!options.host.empty()) {
      standin::CheckModule(options.module, options.host);
    }
    if (!options.sound.empty()) {
      standin::CheckSoundFolder(options.sound);
    }
    const scenario::Scenario script = ReadScenario(options.scenario);
    standin::StopIfInterrupted();
    std::optional<standin::HostFolder> host;
    std::optional<standin::InstalledFolder> installed;
    if (options.host.empty()) {
      installed.emplace(fs::current_path());
    } else {
      host.emplace(options.host, options.module);
    }
    const int status = RunScenario(script, options);
    if (host) {
      host->Finish();
    }
    std::cout << script.name << ": " << (status == 0 ? "passed" : "FAILED") << "\n";
    return status;
  } catch (const standin::Refusal& refusal) {
    std::cerr << "Orbiter.exe: " << refusal.what() << "\n";
    return 2;
  } catch (const standin::Interrupted&) {
    std::cout.flush();
    std::cerr << "Orbiter.exe: interrupted\n";
    return standin::kInterruptedStatus;
  } catch (const std::exception& error) {
    std::cout << options.scenario.filename().u8string() << ": " << error.what() << "\n";
    return 1;
  }
}

// A standard output that did not take every line has lost the run's result, its last line: that
// is a failure of its own, told on standard error.
int WithStandardOutputWritten(int status) {
  errno = 0;
  if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
    return status;
  }
  const int error = errno;
  std::cerr << "Orbiter.exe: cannot write standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
  return status == 0 ? 1 : status;
}

}  // namespace

int standin::RunStandIn(const std::vector<std::wstring>& arguments) {
  return WithStandardOutputWritten(RunCommand(arguments));
}
