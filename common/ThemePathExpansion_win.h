#pragma once
#include <string>
#include <string_view>

namespace vistrel {

// The Windows folder shared by all users (GetSystemWindowsDirectoryW), without a trailing
// backslash unless it is a drive root.
std::string WindowsFolder();

// ExpandThemeFilePath over this process's environment and the Windows folder.
std::string ExpandThemeFilePath(std::string_view text);

}  // namespace vistrel
