// A module that crashes inside a callback ends the stand-in host's run with a report of the
// callback, rather than with Wine's debugger or a hang.
#pragma once

#include <functional>
#include <string>

namespace standin {

// The exit status of a run that crashed.
constexpr int kCrashStatus = 3;

// From here on a crash in the process ends the run with a report and kCrashStatus.
void ReportCrashes();

// What a crash does before it ends the run, for what must outlive the run; empty for nothing.
void BeforeCrashEnds(std::function<void()> action);

// While one lives, a crash is reported as a crash inside the callback it names; outside every
// callback, as the host's.
class CallbackInProgress {
 public:
  explicit CallbackInProgress(const std::string& what);
  ~CallbackInProgress();
  CallbackInProgress(const CallbackInProgress&) = delete;
  CallbackInProgress& operator=(const CallbackInProgress&) = delete;
};

}  // namespace standin
