#include "common/SettingsDirectory_win.h"

#include <windows.h>
#include <imagehlp.h>

#include "common/OsVersion_win.h"
#include "common/SettingsDirectory.h"

namespace vistrel {
namespace {

std::string EnvironmentValue(const char* name) {
  std::string value(256, '\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // too small: `length` includes the terminating zero
  }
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
      SettingsDirectoryFor(osVersionCode, ProgramDirectory(), osVersionCode >= 70 ? EnvironmentValue("APPDATA") : "");
  if (osVersionCode >= 70) MakeSureDirectoryPathExists(directory.c_str());
  return directory;
}

}  // namespace vistrel
