// The file that --benchmark_out= names. Google Benchmark would write it in place and never say
// whether its writes got there, so the option is taken off the command line before the library
// reads it and the benchmark writes the file itself, as the other tools write theirs: opened
// before anything runs, a path that cannot be written refused; written whole beside a regular
// file and renamed into its place, a device or a FIFO written in place; a failed write an error.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "output_file.h"

namespace bench {

// What the command line and the environment ask of the file: --benchmark_out=PATH (BENCHMARK_OUT)
// and --benchmark_out_format=json|console|csv (BENCHMARK_OUT_FORMAT), the library's own options.
struct ResultsFileOptions {
  std::string path;  // empty: no file
  std::string format = "json";
};

// Takes both options off the command line, where each is given once at most, over the
// variables, which are taken out of the environment, so that the library sees neither.
ResultsFileOptions TakeResultsFileOptions(int& argc, char** argv);

class ResultsFile {
 public:
  // Opens the file, if one is asked for; a format other than json, console or csv is a problem
  // with or without one.
  explicit ResultsFile(const ResultsFileOptions& options);

  // Empty while all is well, else what went wrong, naming the option or the file.
  const std::string& Problem() const;
  // The reporter in the asked format that takes every report for the file; none when no file is
  // asked for.
  benchmark::BenchmarkReporter* Reporter() const { return reporter_.get(); }
  // Nothing ran: the file is left as it was.
  void Discard();
  // Writes into the file what its reporter was given, or leaves the file as it was when it was
  // given nothing; false when the file could not be written whole.
  bool Write();

 private:
  std::string problem_;
  std::unique_ptr<fly::OutputFile> file_;
  std::unique_ptr<benchmark::BenchmarkReporter> reporter_;
  std::ostringstream text_;
};

}  // namespace bench
