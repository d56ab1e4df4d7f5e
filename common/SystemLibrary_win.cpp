#include "common/SystemLibrary_win.h"

#include <string>

#include "common/Cp1252Wide_win.h"

namespace vistrel {
namespace {

// Both calls are looked up rather than imported: an import that Windows lacks keeps the
// program from starting at all.
FARPROC Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  return kernel32 ? GetProcAddress(kernel32, name) : nullptr;
}

// The LOAD_LIBRARY_SEARCH_ flags came with SetDefaultDllDirectories; where it is missing,
// LoadLibraryEx rejects them.
bool SearchFlagsSupported() {
  static const bool supported = Kernel32Function("SetDefaultDllDirectories") != nullptr;
  return supported;
}

}  // namespace

void RestrictDllSearchPath() {
  using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD);
  using SetDllDirectoryFunction = BOOL WINAPI(LPCWSTR);
  if (auto* setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction*>(
          reinterpret_cast<void*>(Kernel32Function("SetDefaultDllDirectories")))) {
    setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  // The empty text takes the current folder out of the search; the program's own folder is
  // still searched where SetDefaultDllDirectories is missing, which is why no DLL outside
  // the known ones is imported but loaded through LoadSystemLibrary.
  if (auto* setDirectory = reinterpret_cast<SetDllDirectoryFunction*>(
          reinterpret_cast<void*>(Kernel32Function("SetDllDirectoryW")))) {
    setDirectory(L"");
  }
}

HMODULE LoadSystemLibrary(const char* name) {
  if (SearchFlagsSupported()) return LoadLibraryExW(WideFromCp1252(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return LoadSystemLibraryByPath(name);
}

HMODULE LoadSystemLibraryByPath(const char* name) {
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(directory, length);
  if (path.back() != L'\\') path += L'\\';
  path += WideFromCp1252(name);
  // The altered search makes the DLL's own imports come from System32 too rather than from
  // beside the program.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadCommonControls() {
  static const HMODULE module = [] {
    LoadSystemLibrary("uxtheme.dll");
    // By name: a full path would bypass the manifest and give the old controls of System32.
    // The side-by-side binding comes before any search, so nothing beside the program is
    // looked at even where the search could not be restricted.
    return LoadLibraryW(L"comctl32.dll");
  }();
  return module;
}

}  // namespace vistrel
