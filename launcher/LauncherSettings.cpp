#include "launcher/LauncherSettings.h"

#include <cstdint>
#include <limits>

#include "common/IniFile.h"
#include "common/SettingsKeys.h"

namespace vistrel {

void LoadLauncherSettings(LauncherState& state, IniFileStorage& files) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.OpenIniFile(state.settingsDirectory + kFileName)) return;
  if (ini.SelectIniGroup(kWindowsStartUp)) state.PlayStartSound = ini.ReadIniInteger(kPlayStartSound, 0);
  if (ini.SelectIniGroup(kRotation)) state.StepWide = ini.ReadIniInteger(kStepWide, 0);
  if (ini.SelectIniGroup(kLastChange)) {
    state.Day = ini.ReadIniInteger(kDay, 1);
    // The largest 32-bit number has no successor to store after the change; one below it
    // keeps "the number plus 1" a 32-bit number in every case.
    state.CurrentThemeNumber =
        std::min(ini.ReadIniInteger(kCurrentThemeNumber, 0), std::numeric_limits<std::int32_t>::max() - 1);
  }
  if (ini.SelectIniGroup(kThemes)) {
    state.CurrentThemePath = ini.ReadIniText(EntryKey(state.CurrentThemeNumber), "");
    state.NextThemePath = ini.ReadIniText(EntryKey(state.CurrentThemeNumber + 1), "");
    if (state.NextThemePath.empty()) {
      state.CurrentThemeNumber = -1;
      state.NextThemePath = ini.ReadIniText(EntryKey(0), "");
    }
  }
  if (ini.SelectIniGroup(kWallpapers)) {
    state.NextWallpaperList = ini.ReadIniText(EntryKey(state.CurrentThemeNumber + 1), "");
  }
  ini.CloseIniFile();
}

bool IsRotationDue(const LauncherState& state, int todayDayOfMonth) {
  // In 64 bits: Day and StepWide come from the file and may be anything.
  const std::int64_t today = todayDayOfMonth;
  const std::int64_t target = std::int64_t{state.Day} + state.StepWide;
  return today >= target || (today < state.Day && today + 31 >= target);
}

}  // namespace vistrel
