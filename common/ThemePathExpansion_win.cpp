#include "common/ThemePathExpansion_win.h"

#include <windows.h>

#include "common/EnvironmentExpansion_win.h"
#include "common/ThemePathExpansion.h"

namespace vistrel {

std::string WindowsFolder() {
  char folder[MAX_PATH + 1] = "";
  const UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return EnvironmentValue("SystemRoot");
  return std::string(folder, length);
}

std::string ExpandThemeFilePath(std::string_view text) {
  return ExpandThemeFilePath(text, WindowsFolder(), EnvironmentValue);
}

}  // namespace vistrel
