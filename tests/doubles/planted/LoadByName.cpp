// Loads each DLL named on the command line by its bare name. With the default search order,
// which starts in the program's own folder, it finds DLLs planted there; with "--restricted"
// first, it restricts the search the way the programs do at their start. The exit code is the
// number of DLLs not loaded.
#include <windows.h>

#include <cstring>

#include "common/SystemLibrary_win.h"

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--restricted") == 0) {
    vistrel::RestrictDllSearchPath();
    first = 2;
  }
  int missing = 0;
  for (int i = first; i < argc; ++i) {
    if (!LoadLibraryA(argv[i])) ++missing;
  }
  return missing;
}
