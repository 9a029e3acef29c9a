#include "results_file.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace bench {
namespace {

constexpr std::string_view kPathOption = "--benchmark_out=";
constexpr std::string_view kFormatOption = "--benchmark_out_format=";

// The variable's value, which is then taken out of the environment; `value` as it was when unset.
void TakeVariable(const char* name, std::string& value) {
  if (const char* set = std::getenv(name)) {
    value = set;
    unsetenv(name);
  }
}

// The library's reporter of the format, as it makes one for its own file; none for another.
std::unique_ptr<benchmark::BenchmarkReporter> ReporterOf(const std::string& format) {
  if (format == "json") {
    return std::make_unique<benchmark::JSONReporter>();
  }
  if (format == "console") {
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
  }
  if (format == "csv") {
    // The library marks its CSV reporter as one it will drop; while it has it, so does this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  }
  return nullptr;
}

}  // namespace

ResultsFileOptions TakeResultsFileOptions(int& argc, char** argv) {
  ResultsFileOptions options;
  TakeVariable("BENCHMARK_OUT", options.path);
  TakeVariable("BENCHMARK_OUT_FORMAT", options.format);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kPathOption.size()) == kPathOption) {
      options.path = argument.substr(kPathOption.size());
    } else if (argument.substr(0, kFormatOption.size()) == kFormatOption) {
      options.format = argument.substr(kFormatOption.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return options;
}

ResultsFile::ResultsFile(const ResultsFileOptions& options) {
  // A format is refused without a file too: the run would ignore it.
  std::unique_ptr<benchmark::BenchmarkReporter> reporter = ReporterOf(options.format);
  if (!reporter) {
    problem_ = std::string(kFormatOption) + options.format + ": not json, console or csv";
    return;
  }
  if (options.path.empty()) {
    return;
  }
  reporter_ = std::move(reporter);
  reporter_->SetOutputStream(&text_);
  reporter_->SetErrorStream(&text_);
  // To the library "-" is a file of that name, not the standard output, which takes the tables.
  file_ = std::make_unique<fly::OutputFile>(options.path == "-" ? "./-" : options.path);
}

const std::string& ResultsFile::Problem() const {
  return problem_.empty() && file_ ? file_->Problem() : problem_;
}

void ResultsFile::Discard() {
  if (file_) {
    file_->Discard();
  }
}

bool ResultsFile::Write() {
  if (!file_) {
    return true;
  }
  const std::string text = text_.str();
  if (text.empty()) {
    Discard();
    return true;
  }
  file_->Start();
  file_->Write(text);
  return file_->Close();
}

}  // namespace bench
