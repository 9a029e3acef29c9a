#include "windows_error.h"

#include <windows.h>

namespace standin {
namespace {

// The errors that a run meets most, from a load or a copy, in words that name the likely cause.
std::string OwnWords(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "not found: no such file or folder";
    case ERROR_MOD_NOT_FOUND:
      return "not found: the DLL is not there, or a DLL that it needs is missing";
    case ERROR_ACCESS_DENIED:
      return "access denied: the file is read-only, in use, or not this user's to open";
    case ERROR_BAD_EXE_FORMAT:
      return "not a valid Win32 application: a DLL built for the other architecture (x86 or "
             "x64), or no DLL at all";
    default:
      return "";
  }
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
  }
  return bytes;
}

// Windows's own message for the code, without its closing full stop and line break; empty when
// it has none.
std::string SystemWords(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = length > 0 ? Utf8(text, static_cast<int>(length)) : "";
  LocalFree(text);
  const auto end = words.find_last_not_of(" .\r\n");
  return end == std::string::npos ? "" : words.substr(0, end + 1);
}

}  // namespace

std::string WindowsError(std::uint32_t code) {
  std::string words = OwnWords(code);
  if (words.empty()) {
    words = SystemWords(code);
  }
  if (words.empty()) {
    words = "an error that Windows has no words for";
  }
  return words + " (error " + std::to_string(code) + ")";
}

std::string LastWindowsError() { return WindowsError(GetLastError()); }

}  // namespace standin
