#pragma once
// What one launcher run knows: filled from the settings file, then read and changed by the
// rotation step. Field names are the settings keys and the names the rotation uses.
#include <cstdint>
#include <optional>
#include <string>

#include "common/IniFileStorage.h"

namespace vistrel {

struct LauncherState {
  std::string settingsDirectory;       // ends in a backslash
  std::int32_t PlayStartSound = 0;     // exactly 1 plays the logon sound
  std::int32_t StepWide = 0;           // rotation interval in days; 0 = at every sign-in
  std::int32_t Day = 0;                // day of the month of the last change; 0 = never read
  std::int32_t CurrentThemeNumber = 0; // index of the theme applied last; -1 after the wrap
  std::string CurrentThemePath;        // theme applied last (its logon sound is played)
  std::string NextThemePath;           // theme to apply when the rotation is due
  // False when NextThemePath holds a character that Windows-1252 lacks ("?" in its place): it
  // then names no file and is not handed to Windows.
  bool NextThemeNameable = true;
  // The entries passed over on the way to NextThemePath because they name no file Windows could
  // be handed ("Entry3 C:\T\?.theme, ..."); empty when none was.
  std::string PassedOverThemes;
  // The next theme's wallpaper list text exactly as the file stores it: Windows-1252 bytes, or
  // UTF-8 in a UTF-8 file, so that its paths are written back byte for byte.
  std::string NextWallpaperList;
  bool WallpaperListUtf8 = false;
  std::string ChosenWallpaper;         // extra wallpaper to set after the next theme, or empty
  std::string LogonSoundPath;          // sound file named by CurrentThemePath
  // The settings file's bytes at the first read, none when it could not be read: the rotation
  // step compares them with what it is about to rewrite.
  std::optional<std::string> SettingsFileRead;
  // Why a settings file that is there could not be read (None when it was, NotFound when there
  // is none): a run that did not read the file never writes it.
  FileFault SettingsFault = FileFault::None;
};

}  // namespace vistrel
