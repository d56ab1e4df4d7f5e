#pragma once
// Paths read from a theme file (wallpaper, visual style, logon sound) are expanded the way
// Windows' own theme handling expands them, on top of the environment references:
// - %ResourceDir% is no environment variable but the Windows folder's "Resources" folder, where
//   the stock visual styles and many themes' wallpapers live;
// - a reference to the Windows folder (%WinDir%, %SystemRoot%) stands for the folder with its
//   trailing backslash, so the stock themes of Windows XP write "%WinDir%web\wallpaper\...".
// Paths from the settings file and the theme path handed to Windows keep the plain rules.
#include <string>
#include <string_view>

#include "common/EnvironmentExpansion.h"

namespace vistrel {

// `windowsFolder` is the Windows folder, with or without a trailing backslash. References are
// paired by position as ExpandEnvironmentText pairs them; the rest is ExpandEnvironmentText.
std::string ExpandThemeFilePath(std::string_view text, std::string_view windowsFolder,
                                const EnvironmentLookup& lookup);

}  // namespace vistrel
