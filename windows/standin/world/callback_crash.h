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

// While one lives, a crash runs its action before it ends the run: for what the run must leave
// in order however it ends. The latest runs first.
class AtCrash {
 public:
  explicit AtCrash(std::function<void()> action);
  ~AtCrash();
  AtCrash(const AtCrash&) = delete;
  AtCrash& operator=(const AtCrash&) = delete;

 private:
  std::function<void()> action_;
};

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
