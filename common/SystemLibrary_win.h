#pragma once
#include <windows.h>

namespace vistrel {

// Keeps DLLs that someone put beside the program or into its working folder (a Downloads
// folder, a network share) out of reach: from here on the process, and the system DLLs that
// load further DLLs on its behalf, take DLLs from System32 only. Called first thing in WinMain.
// Where Windows lacks the call for that (XP, and Vista and 7 without update KB2533623), at
// least the current folder leaves the search.
void RestrictDllSearchPath();

// A DLL from System32, never from anywhere else, or nullptr when it is missing. The handle
// stays valid until the process ends.
HMODULE LoadSystemLibrary(const char* name);
// The same by full path, with the DLL's own imports from its folder too: how LoadSystemLibrary
// loads where Windows lacks the LOAD_LIBRARY_SEARCH_ flags.
HMODULE LoadSystemLibraryByPath(const char* name);

// The common controls, version 6 through the side-by-side binding of the program's manifest,
// or nullptr. Loaded here rather than imported, so that they come after RestrictDllSearchPath:
// comctl32 is no KnownDLL and loads uxtheme by name, which is none either and, where the
// search cannot be restricted, would be looked for beside the program first. uxtheme is
// therefore taken from System32 before, so that its name is already answered.
HMODULE LoadCommonControls();

// A function of a System32 DLL, or nullptr when the DLL or the function is missing.
// `Function` is the function's type: SystemFunction<decltype(mciSendStringW)>("winmm.dll",
// "mciSendStringW").
template <typename Function>
Function* ModuleFunction(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename Function>
Function* SystemFunction(const char* library, const char* name) {
  return ModuleFunction<Function>(LoadSystemLibrary(library), name);
}

}  // namespace vistrel
