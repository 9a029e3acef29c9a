#include "module_imports.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <windows.h>

#include "hostsim/annotations.h"
#include "hostsim/world.h"
#include "windows_error.h"

namespace standin {
namespace {

template <typename T>
const T* At(const BYTE* image, DWORD rva) {
  return reinterpret_cast<const T*>(image + rva);
}

// Calls the action with the name of each DLL the module imports from, the name of each function
// it imports from it by name, and the slot of the import address table that holds the function.
template <typename Action>
void ForEachImport(void* module, Action action) {
  const BYTE* image = static_cast<const BYTE*>(module);
  const auto* dos = At<IMAGE_DOS_HEADER>(image, 0);
  const auto* nt = At<IMAGE_NT_HEADERS>(image, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.Size == 0) {
    return;
  }
  for (const auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(image, imports.VirtualAddress); dll->Name;
       ++dll) {
    const char* dllName = At<char>(image, dll->Name);
    // The names are in the lookup table; the address table already holds what was bound.
    const auto* name = At<IMAGE_THUNK_DATA>(image, dll->OriginalFirstThunk);
    const auto* slot = At<IMAGE_THUNK_DATA>(image, dll->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      if (!IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
        action(dllName,
               At<IMAGE_IMPORT_BY_NAME>(image, static_cast<DWORD>(name->u1.AddressOfData))->Name,
               const_cast<IMAGE_THUNK_DATA*>(slot));
      }
    }
  }
}

// ---- The traced calls, each recorded as the Linux stand-in host records it ----

using hostsim::CallKind;

// Keeps the thread's last error as the call to Windows left it, for the module to read, whatever
// the recording calls in between.
class LastErrorKept {
 public:
  LastErrorKept() : error_(GetLastError()) {}
  ~LastErrorKept() { SetLastError(error_); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD error_;
};

// The file name of a loaded module, as a library handle is named in the trace.
std::string ModuleName(HMODULE module) {
  if (!module) {
    return "null";
  }
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) {
    return "(unnamed)";
  }
  const wchar_t* name = path;
  for (const wchar_t* at = path; *at; ++at) {
    if (*at == L'\\' || *at == L'/') {
      name = at + 1;
    }
  }
  char text[MAX_PATH * 3];
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text, nullptr, nullptr);
  return size > 0 ? text : "(unnamed)";
}

SHORT WINAPI TracedGetKeyState(int virtualKey) {
  const SHORT state = GetKeyState(virtualKey);
  const LastErrorKept kept;
  hostsim::Record(CallKind::Key, "GetKeyState(" + hostsim::KeyName(virtualKey) +
                                     ") = " + (state < 0 ? "down" : "up") +
                                     (state & 0x0001 ? " toggled" : ""));
  return state;
}

HMODULE WINAPI TracedGetModuleHandleA(LPCSTR name) {
  const HMODULE module = GetModuleHandleA(name);
  const LastErrorKept kept;
  // A null name asks for the program's own module: the host's, Orbiter.exe.
  if (!name) {
    return static_cast<HMODULE>(hostsim::HostModule(module));
  }
  hostsim::Record(CallKind::Module, std::string("GetModuleHandleA(\"") + name +
                                        "\") = " + (module ? ModuleName(module) : "null"));
  return module;
}

FARPROC WINAPI TracedGetProcAddress(HMODULE module, LPCSTR name) {
  const FARPROC function = GetProcAddress(module, name);
  const LastErrorKept kept;
  // In the host's module the scenario's host may lack what Orbiter.exe exports.
  if (hostsim::IsHostModule(module) && name && !IS_INTRESOURCE(name)) {
    return reinterpret_cast<FARPROC>(hostsim::HostExport(name, reinterpret_cast<void*>(function)));
  }
  const std::string named = !name ? ""
                            : IS_INTRESOURCE(name)
                                ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(name))
                                : name;
  hostsim::Record(CallKind::Module, "GetProcAddress(" + ModuleName(module) + ", \"" + named +
                                        "\") = " + (function ? "found" : "null"));
  return function;
}

struct Traced {
  const char* dll;
  const char* function;
  void* tracer;
};

const Traced kTraced[] = {
    {"user32.dll", "GetKeyState", reinterpret_cast<void*>(&TracedGetKeyState)},
    {"kernel32.dll", "GetModuleHandleA", reinterpret_cast<void*>(&TracedGetModuleHandleA)},
    {"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&TracedGetProcAddress)},
};

// Writes the function into the slot of the import address table, which the loader may have left
// read-only.
void Bind(IMAGE_THUNK_DATA* slot, void* function) {
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) {
    throw std::runtime_error("cannot trace the module's calls of Windows: " + LastWindowsError());
  }
  slot->u1.Function = reinterpret_cast<ULONG_PTR>(function);
  VirtualProtect(slot, sizeof *slot, protection, &protection);
}

}  // namespace

std::vector<std::string> UnboundImports(void* module) {
  std::vector<std::string> unbound;
  ForEachImport(module, [&](const char* dllName, const char* name, IMAGE_THUNK_DATA*) {
    HMODULE exporter = GetModuleHandleA(dllName);
    if (!exporter || !GetProcAddress(exporter, name)) {
      unbound.push_back(std::string(dllName) + "!" + name);
    }
  });
  return unbound;
}

void TraceWindowsCalls(void* module) {
  ForEachImport(module, [](const char* dllName, const char* name, IMAGE_THUNK_DATA* slot) {
    for (const Traced& traced : kTraced) {
      if (_stricmp(dllName, traced.dll) == 0 && std::strcmp(name, traced.function) == 0) {
        Bind(slot, traced.tracer);
      }
    }
  });
}

}  // namespace standin
