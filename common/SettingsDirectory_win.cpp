#include "common/SettingsDirectory_win.h"

#include <windows.h>
#include <imagehlp.h>
#include <shlobj.h>

#include "common/EnvironmentExpansion_win.h"
#include "common/OsVersion_win.h"
#include "common/SettingsDirectory.h"

namespace vistrel {
namespace {

// APPDATA is set in every Windows session, but a program started with a stripped environment
// (by a scheduler or a wrapper) would otherwise get "\Vistrel\": a folder at the root of the
// current drive, shared by every user of the machine. The shell names the same folder that
// APPDATA normally holds.
std::string AppDataFolder() {
  std::string folder = EnvironmentValue("APPDATA");
  if (!folder.empty()) return folder;
  char path[MAX_PATH] = "";
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return path;
  return {};
}

}  // namespace

std::string ProgramDirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string PrepareSettingsDirectory() {
  const int osVersionCode = CurrentOsVersionCode();
  const std::string directory =
      SettingsDirectoryFor(osVersionCode, ProgramDirectory(), osVersionCode >= 70 ? AppDataFolder() : "");
  if (osVersionCode >= 70) MakeSureDirectoryPathExists(directory.c_str());
  return directory;
}

}  // namespace vistrel
