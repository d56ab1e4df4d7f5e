#include "common/EnvironmentExpansion_win.h"

#include <windows.h>

#include "common/Cp1252Wide_win.h"
#include "common/EnvironmentExpansion.h"

namespace vistrel {

std::string EnvironmentValue(const std::string& name) {
  const std::wstring wideName = WideFromCp1252(name);
  // Ask for the size first; the loop covers a value that grows between the two calls.
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  while (size > 0) {
    std::wstring value(size, L'\0');
    const DWORD copied = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (copied < size) {
      value.resize(copied);
      // A value that Windows-1252 cannot hold counts as unset: a look-alike would name another
      // place.
      return Cp1252PathFromWide(value).value_or(std::string());
    }
    size = copied;
  }
  return {};
}

std::string ExpandEnvironmentText(std::string_view text) {
  return ExpandEnvironmentText(text, EnvironmentValue);
}

}  // namespace vistrel
