/*
 * Walks the import tables of a module already mapped into this process and asks the DLLs they name
 * for each function imported by name.
 */
#include "bound_imports.h"

#include <windows.h>

namespace standin {
namespace {

template <typename T>
const T* At(const BYTE* image, DWORD rva) {
  // An RVA counts from the image base, so this addition holds for a mapped image, not for the raw
  // bytes of a file.
  return reinterpret_cast<const T*>(image + rva);
}

}  // namespace

std::vector<std::string> UnboundImports(void* module) {
  const BYTE* image = static_cast<const BYTE*>(module);
  const auto* dos = At<IMAGE_DOS_HEADER>(image, 0);
  const auto* nt = At<IMAGE_NT_HEADERS>(image, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> unbound;
  if (imports.Size == 0) {
    return unbound;
  }
  for (const auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(image, imports.VirtualAddress); dll->Name;
       ++dll) {
    const char* dllName = At<char>(image, dll->Name);
    HMODULE exporter = GetModuleHandleA(dllName);
    // The names are in the lookup table; the address table already holds what was bound.
    for (const auto* thunk = At<IMAGE_THUNK_DATA>(image, dll->OriginalFirstThunk);
         thunk->u1.AddressOfData; ++thunk) {
      // An import by ordinal carries no name, so its thunk must not be followed as an RVA.
      if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) {
        continue;
      }
      const char* name =
          At<IMAGE_IMPORT_BY_NAME>(image, static_cast<DWORD>(thunk->u1.AddressOfData))->Name;
      // When the DLL is not loaded, exporter is null and each of its named imports is listed.
      if (!exporter || !GetProcAddress(exporter, name)) {
        unbound.push_back(std::string(dllName) + "!" + name);
      }
    }
  }
  return unbound;
}

}  // namespace standin
