#include "common/EnvironmentExpansion_win.h"

#include <windows.h>

#include "common/EnvironmentExpansion.h"

namespace vistrel {

std::string EnvironmentValue(const std::string& name) {
  // Ask for the size first; the loop covers a value that grows between the two calls.
  DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  while (size > 0) {
    std::string value(size, '\0');
    const DWORD copied = GetEnvironmentVariableA(name.c_str(), value.data(), size);
    if (copied < size) {
      value.resize(copied);
      return value;
    }
    size = copied;
  }
  return {};
}

std::string ExpandEnvironmentText(std::string_view text) {
  return ExpandEnvironmentText(text, EnvironmentValue);
}

}  // namespace vistrel
