#include "common/SettingsDirectory_win.h"

#include <windows.h>
#include <shlobj.h>

#include "common/Cp1252Wide_win.h"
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
  wchar_t path[MAX_PATH] = L"";
  if (!SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Cp1252PathFromWide(path).value_or(std::string());
}

}  // namespace

std::string ProgramDirectory() {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (length == 0) return {};
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(wide.size() * 2);
  }
  const std::string path = Cp1252PathFromWide(wide).value_or(std::string());
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string PrepareSettingsDirectory() {
  const int osVersionCode = CurrentOsVersionCode();
  std::string directory =
      SettingsDirectoryFor(osVersionCode, ProgramDirectory(), osVersionCode >= 70 ? AppDataFolder() : "");
  if (osVersionCode >= 70) MakeSureFolderPathExists(directory);
  return directory;
}

bool MakeSureFolderPathExists(const std::string& path) {
  const std::size_t end = path.find_last_of('\\');
  if (end == std::string::npos) return true;
  // Every folder from the top down; a root ("C:", "\\server\share") or one that exists
  // already refuses, which is fine.
  for (std::size_t at = path.find('\\'); at != std::string::npos && at <= end; at = path.find('\\', at + 1)) {
    CreateDirectoryW(WideFromCp1252(path.substr(0, at)).c_str(), nullptr);
  }
  const DWORD attributes = GetFileAttributesW(WideFromCp1252(path.substr(0, end + 1)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace vistrel
