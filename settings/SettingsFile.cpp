#include "settings/SettingsFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/SettingsKeys.h"

namespace vistrel {
namespace {

constexpr char kHeaderComment[] = "Vistrel configuration file - please do not change this lines!";

// Rows beyond the slot table have no wallpaper texts: nothing is read or written for them.
int RowsWithSlots(const MainWindow& window) { return std::min(window.RowCount(), kWallpaperSlotCount); }

}  // namespace

void LoadSettings(IniFileStorage& files, SettingsProgramState& state, MainWindow& window) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.OpenIniFile(state.settingsDirectory + kFileName)) return;

  if (ini.SelectIniGroup(kWindowsStartUp)) window.SetLogonSoundTicked(ini.ReadIniInteger(kPlayStartSound, 0) != 0);
  if (ini.SelectIniGroup(kRotation)) {
    state.loadedInterval = ini.ReadIniInteger(kStepWide, 0);
    // A value that is no item leaves the combo box without a selection.
    window.SelectInterval(state.loadedInterval);
  }
  if (ini.SelectIniGroup(kLastChange)) state.currentThemeNumber = ini.ReadIniInteger(kCurrentThemeNumber, 0);
  if (ini.SelectIniGroup(kThemes)) {
    std::vector<std::string> paths;
    for (int row = 0;; ++row) {
      std::string path = ini.ReadIniText(EntryKey(row), "");
      if (path.empty()) break;
      paths.push_back(std::move(path));
    }
    window.AppendRows(paths);
  }
  if (ini.SelectIniGroup(kWallpapers)) {
    const int rows = RowsWithSlots(window);
    for (int row = 0; row < rows; ++row) {
      std::string text = ini.ReadIniText(EntryKey(row), "");
      if (!text.empty()) state.wallpaperSlots.SetSlot(row, std::move(text));
    }
  }
  ini.CloseIniFile();
}

FileFault SaveSettings(IniFileStorage& files, const SettingsProgramState& state, const MainWindow& window, int dayOfMonth) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.CreateIniFile(state.settingsDirectory + kFileName)) return ini.LastFault();

  ini.WriteIniComment(kHeaderComment);
  ini.WriteIniComment("");
  ini.SelectIniGroup(kWindowsStartUp);
  ini.WriteIniComment("");
  ini.WriteIniInteger(kPlayStartSound, window.IsLogonSoundTicked() ? 1 : 0);
  ini.WriteIniComment("");

  ini.SelectIniGroup(kRotation);
  ini.WriteIniComment("");
  ini.WriteIniInteger(kStepWide, window.IntervalSelection());
  ini.WriteIniComment("");

  ini.SelectIniGroup(kLastChange);
  ini.WriteIniComment("");
  ini.WriteIniInteger(kDay, dayOfMonth);
  ini.WriteIniInteger(kCurrentThemeNumber, state.currentThemeNumber);
  ini.WriteIniComment("");

  ini.SelectIniGroup(kThemes);
  ini.WriteIniComment("");
  const int rows = window.RowCount();
  for (int row = 0; row < rows; ++row) ini.WriteIniText(EntryKey(row), window.RowText(row));
  ini.WriteIniComment("");

  ini.SelectIniGroup(kWallpapers);
  ini.WriteIniComment("");
  const int rowsWithSlots = RowsWithSlots(window);
  for (int row = 0; row < rowsWithSlots; ++row) {
    const std::string& text = state.wallpaperSlots.Slot(row);
    if (!text.empty()) ini.WriteIniText(EntryKey(row), text);
  }
  return ini.CloseIniFile() ? FileFault::None : ini.LastFault();
}

}  // namespace vistrel
