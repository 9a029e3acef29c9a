// A module that crashes inside a callback ends the stand-in host's run with a report of the
// callback, rather than with Wine's debugger or a hang; an interrupted run ends before its next
// callback, as a run that failed ends.
#pragma once

#include <functional>
#include <string>

namespace standin {

// The exit status of a run that crashed.
constexpr int kCrashStatus = 3;

// From here on a crash in the process ends the run with a report and kCrashStatus.
void ReportCrashes();

// The exit status of a run that was interrupted: that of a program ended by SIGINT.
constexpr int kInterruptedStatus = 130;

// Thrown where the run may stop once it has been interrupted: it unwinds the run as an error
// would, and each part of the run takes away what it made.
struct Interrupted {};

// From here on Ctrl+C (SIGINT, under Wine) interrupts the run: the next call of
// StopIfInterrupted throws Interrupted. A run that comes to no such call within a few seconds
// (a module caught in a loop inside a callback) is ended as after a crash, with
// kInterruptedStatus.
void ReportInterrupts();
void StopIfInterrupted();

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
