#include "common/ThemePathExpansion_win.h"

#include <windows.h>

#include "common/Cp1252Wide_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/ThemePathExpansion.h"

namespace vistrel {

std::string WindowsFolder() {
  wchar_t folder[MAX_PATH + 1] = L"";
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return EnvironmentValue("SystemRoot");
  return Cp1252PathFromWide(std::wstring_view(folder, length)).value_or(std::string());
}

std::string ExpandThemeFilePath(std::string_view text) {
  return ExpandThemeFilePath(text, WindowsFolder(), EnvironmentValue);
}

}  // namespace vistrel
