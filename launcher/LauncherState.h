#pragma once
// What one launcher run knows: filled from the settings file, then read and changed by the
// rotation step. Field names are the settings keys and the names the rotation uses.
#include <cstdint>
#include <string>

namespace vistrel {

struct LauncherState {
  std::string settingsDirectory;       // ends in a backslash
  std::int32_t PlayStartSound = 0;     // exactly 1 plays the logon sound
  std::int32_t StepWide = 0;           // rotation interval in days; 0 = at every sign-in
  std::int32_t Day = 0;                // day of the month of the last change; 0 = never read
  std::int32_t CurrentThemeNumber = 0; // index of the theme applied last; -1 after the wrap
  std::string CurrentThemePath;        // theme applied last (its logon sound is played)
  std::string NextThemePath;           // theme to apply when the rotation is due
  std::string NextWallpaperList;       // the next theme's wallpaper list text
  std::string ChosenWallpaper;         // extra wallpaper to set after the next theme, or empty
  std::string LogonSoundPath;          // sound file named by CurrentThemePath
};

}  // namespace vistrel
