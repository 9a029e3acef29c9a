/*
 * Turns an unhandled exception into one line on standard output, then ends the process with
 * kCrashStatus. ReportCrashes installs the filter, so it has to run before the calls it is to
 * cover. While a CallbackInProgress object lives, the line names its callback; otherwise it names
 * the host.
 */
#include "callback_crash.h"

#include <cstdio>
#include <iostream>

#include <windows.h>

namespace standin {
namespace {

// Borrowed, not owned: the string must outlive the CallbackInProgress object that points here.
const std::string* callbackInProgress = nullptr;

// The module that holds the address and the offset into it, "Yawkeep.dll+0x1a2b"; the bare
// address outside every module.
std::string Place(const void* address) {
  HMODULE module = nullptr;
  char path[MAX_PATH] = "";
  char text[MAX_PATH + 32];
  // The reference count stays unchanged, so no FreeLibrary is owed.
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
    // A module's handle is its base address, so the subtraction gives the offset.
    std::snprintf(text, sizeof text, "%s+0x%lx", name,
                  static_cast<unsigned long>(static_cast<const char*>(address) -
                                             reinterpret_cast<const char*>(module)));
  } else {
    std::snprintf(text, sizeof text, "%p", address);
  }
  return text;
}

// Reports the crash and ends the process there: nothing of it is left to run.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  // TerminateProcess flushes no stream buffers, so both std::cout and stdout are flushed by hand.
  std::cout.flush();
  const std::string where = callbackInProgress ? "the module crashed in " + *callbackInProgress
                                               : std::string("the stand-in host crashed");
  std::printf("%s: exception 0x%08lX at %s\n", where.c_str(),
              static_cast<unsigned long>(record.ExceptionCode),
              Place(record.ExceptionAddress).c_str());
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), kCrashStatus);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void ReportCrashes() { SetUnhandledExceptionFilter(ReportCrash); }

CallbackInProgress::CallbackInProgress(const std::string& what) { callbackInProgress = &what; }

// Resets to null, not to an earlier value, so these objects must not nest.
CallbackInProgress::~CallbackInProgress() { callbackInProgress = nullptr; }

}  // namespace standin
