#include "callback_crash.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include <windows.h>

namespace standin {
namespace {

const std::string* callbackInProgress = nullptr;
std::vector<const std::function<void()>*> atCrash;
std::atomic<bool> interrupted{false};
HANDLE mainThread = nullptr;

// The module that holds the address and the offset into it, "Yawkeep.dll+0x1a2b"; the bare
// address outside every module.
std::string Place(const void* address) {
  HMODULE module = nullptr;
  char path[MAX_PATH] = "";
  char text[MAX_PATH + 32];
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &module) &&
      GetModuleFileNameA(module, path, sizeof path) > 0) {
    const char* name = path;
    for (const char* at = path; *at; ++at) {
      if (*at == '\\' || *at == '/') {
        name = at + 1;
      }
    }
    std::snprintf(text, sizeof text, "%s+0x%lx", name,
                  static_cast<unsigned long>(static_cast<const char*>(address) -
                                             reinterpret_cast<const char*>(module)));
  } else {
    std::snprintf(text, sizeof text, "%p", address);
  }
  return text;
}

// Runs what the run must leave in order, the latest first, and ends the process with the status.
[[noreturn]] void EndAfterActions(int status) {
  for (auto action = atCrash.rbegin(); action != atCrash.rend(); ++action) {
    try {
      (**action)();
    } catch (...) {
    }
  }
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::abort();
}

// Reports the crash and ends the process there: nothing of it is left to run.
[[noreturn]] void EndWithReport(const std::string& what) {
  std::cout.flush();
  const std::string where = callbackInProgress ? "the module crashed in " + *callbackInProgress
                                               : std::string("the stand-in host crashed");
  std::printf("%s: %s\n", where.c_str(), what.c_str());
  std::fflush(stdout);
  EndAfterActions(kCrashStatus);
}

// How long an interrupted run has to come to a place where it may stop.
constexpr DWORD kStopWithinMilliseconds = 5000;

// Wine runs this in a thread of its own for every Ctrl+C. The first asks the run to stop where
// it may, and ends the run itself if it does not; any further one is taken as the same request.
BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (interrupted.exchange(true)) {
    return TRUE;
  }
  Sleep(kStopWithinMilliseconds);
  // The run did not stop: it is held where it is, as a crash would hold it.
  if (mainThread) {
    SuspendThread(mainThread);
  }
  std::fprintf(stderr, "Orbiter.exe: interrupted, and the run did not stop within %lu s\n",
               static_cast<unsigned long>(kStopWithinMilliseconds / 1000));
  EndAfterActions(kInterruptedStatus);
}

LONG WINAPI ReportException(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(record.ExceptionCode));
  EndWithReport("exception " + std::string(code) + " at " + Place(record.ExceptionAddress));
}

// A C++ exception that nothing caught: inside a callback, the stand-in world came to harm
// through something the module passed it (a vessel that is none, say).
void ReportTermination() {
  std::string what = "a C++ exception that nothing caught";
  try {
    if (const std::exception_ptr exception = std::current_exception()) {
      std::rethrow_exception(exception);
    }
  } catch (const std::exception& error) {
    what += std::string(": ") + error.what();
  } catch (...) {
  }
  EndWithReport(what);
}

}  // namespace

void ReportCrashes() {
  SetUnhandledExceptionFilter(ReportException);
  std::set_terminate(ReportTermination);
}

void ReportInterrupts() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

void StopIfInterrupted() {
  if (interrupted) {
    throw Interrupted{};
  }
}

AtCrash::AtCrash(std::function<void()> action) : action_(std::move(action)) {
  atCrash.push_back(&action_);
}

AtCrash::~AtCrash() { atCrash.erase(std::find(atCrash.begin(), atCrash.end(), &action_)); }

CallbackInProgress::CallbackInProgress(const std::string& what) { callbackInProgress = &what; }

CallbackInProgress::~CallbackInProgress() { callbackInProgress = nullptr; }

}  // namespace standin
