#include "launcher/Rotation.h"

#include <algorithm>

#include "common/Cp1252Text.h"
#include "common/Cp1252.h"
#include "common/IniFile.h"
#include "common/PathText.h"
#include "common/SettingsKeys.h"
#include "launcher/LauncherSettings.h"

namespace vistrel {

std::int32_t CurrentWallpaperPosition(std::string_view wallpaperList) {
  const auto count = std::count(wallpaperList.begin(), wallpaperList.end(), '*');
  const std::size_t lastStar = wallpaperList.rfind('*');
  const std::int32_t position =
      ParseDecimal(lastStar == std::string_view::npos ? wallpaperList : wallpaperList.substr(lastStar + 1));
  return position > count ? 0 : position;
}

std::string WallpaperAt(std::string_view wallpaperList, std::int64_t n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (std::int64_t k = 1; k < n; ++k) {
    const std::size_t star = wallpaperList.find('*', start);
    if (star == std::string_view::npos) return {};
    start = star + 1;
  }
  const std::size_t end = wallpaperList.find('*', start);
  if (end == std::string_view::npos) return {};  // the position, not a path
  return std::string(wallpaperList.substr(start, end - start));
}

void MoveWallpaperListOn(LauncherState& state) {
  std::string& list = state.NextWallpaperList;
  if (list.empty()) return;
  std::int64_t next = std::int64_t{CurrentWallpaperPosition(list)} + 1;
  const std::string path = WallpaperAt(list, next);
  // After the last path, after a negative position and at an empty path: the theme's own
  // wallpaper, and the cycle starts again.
  if (path.empty()) next = 0;
  state.ChosenWallpaper = state.WallpaperListUtf8 ? Utf8ToCp1252(path).value_or(std::string()) : path;
  if (!IsPathText(state.ChosenWallpaper)) state.ChosenWallpaper.clear();
  // Rebuilding the paths one by one gives back everything up to the last "*" unchanged.
  const std::size_t lastStar = list.rfind('*');
  list.erase(lastStar == std::string::npos ? 0 : lastStar + 1);
  list += std::to_string(next);
}

bool AdvanceRotation(LauncherState& state, IniFileStorage& files, int todayDayOfMonth) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.OpenIniFile(state.settingsDirectory + kFileName)) {
    MoveWallpaperListOn(state);
    return true;
  }
  if (ini.ContentRead() != state.SettingsFileRead) {
    // Saved meanwhile (during the logon sound, say): the old choice would put one file's wallpaper
    // list under another file's theme. The file is held from here to the write.
    LauncherState fresh;
    fresh.settingsDirectory = state.settingsDirectory;
    fresh.SettingsFileRead = ini.ContentRead();
    ReadLauncherSettings(fresh, ini);
    state = std::move(fresh);
    if (!IsRotationDue(state, todayDayOfMonth)) return false;
  }
  MoveWallpaperListOn(state);
  const std::int32_t nextThemeNumber = state.CurrentThemeNumber + 1;
  if (ini.SelectIniGroup(kLastChange)) {
    ini.WriteIniInteger(kDay, todayDayOfMonth);
    ini.WriteIniInteger(kCurrentThemeNumber, nextThemeNumber);
  }
  if (!state.NextWallpaperList.empty() && ini.SelectIniGroup(kWallpapers)) {
    ini.WriteIniStoredText(EntryKey(nextThemeNumber), state.NextWallpaperList);
  }
  ini.CloseIniFile();
  return true;
}

}  // namespace vistrel
