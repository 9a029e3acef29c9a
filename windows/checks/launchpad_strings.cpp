// Reads a plug-in's two Launchpad strings the way Orbiter's Launchpad does: the DLL loaded as a
// data file, string 1000 (the description) into a buffer of 1024 characters, string 1001 (the
// category) into one of 256. Prints one line for each, "ID LENGTH TEXT": the length that
// LoadString returned, and the text with '\r', '\n' and '\' written as \r, \n and \\, so that
// its line breaks come through whole.
//   launchpad_strings DLL
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

std::string Escaped(const char* text) {
  std::string escaped;
  for (; *text; ++text) {
    switch (*text) {
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += *text;
    }
  }
  return escaped;
}

template <int size>
void PrintString(HMODULE module, UINT id) {
  char buffer[size] = {};
  int length = LoadStringA(module, id, buffer, size);
  std::printf("%u %d %s\n", id, length, Escaped(buffer).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launchpad_strings DLL\n");
    return 2;
  }
  HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::fprintf(stderr, "cannot load %s as a data file: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  // Binary output: the lines end in '\n' alone, as on the side that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  PrintString<1024>(module, 1000);
  PrintString<256>(module, 1001);
  FreeLibrary(module);
  return 0;
}
