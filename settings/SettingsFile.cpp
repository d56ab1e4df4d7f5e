#include "settings/SettingsFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "common/IniFile.h"
#include "common/SettingsKeys.h"

namespace vistrel {
namespace {

constexpr char kHeaderComment[] = "Vistrel configuration file - please do not change this lines!";

// Rows beyond the slot table have no wallpaper texts: nothing is read or written for them.
int RowsWithSlots(const MainWindow& window) { return std::min(window.RowCount(), kWallpaperSlotCount); }

// A value as the window shows it; one that Windows-1252 cannot hold is remembered with its
// stored bytes, which the next save writes back.
std::string ReadShownText(IniFile& ini, const std::string& key, SettingsProgramState& state) {
  std::string shown = ini.ReadIniText(key, "");
  if (!ini.IsUtf8()) return shown;
  std::string stored = ini.ReadIniStoredText(key, "");
  if (Utf8ToCp1252(stored)) return shown;
  const auto [known, added] = state.storedTexts.try_emplace(shown, stored);
  if (!added && known->second != stored) known->second.clear();
  return shown;
}

// The stored bytes a shown text stands for, or nothing.
const std::string* StoredTextOf(const SettingsProgramState& state, const std::string& shown) {
  const auto found = state.storedTexts.find(shown);
  return found == state.storedTexts.end() || found->second.empty() ? nullptr : &found->second;
}

// Every text a save writes for the theme list and the wallpaper slots, with its key's group.
template <typename Visit>
void VisitSavedTexts(const SettingsProgramState& state, const MainWindow& window, Visit visit) {
  for (int row = 0; row < window.RowCount(); ++row) visit(settings::kThemes, row, window.RowText(row));
  for (int row = 0; row < RowsWithSlots(window); ++row) {
    const std::string& text = state.wallpaperSlots.Slot(row);
    if (!text.empty()) visit(settings::kWallpapers, row, text);
  }
}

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
    paths.reserve(ini.CountIniKeys());
    for (int row = 0;; ++row) {
      std::string path = ReadShownText(ini, EntryKey(row), state);
      if (path.empty()) break;
      paths.push_back(std::move(path));
    }
    window.AppendRows(std::move(paths));
  }
  if (ini.SelectIniGroup(kWallpapers)) {
    const int rows = RowsWithSlots(window);
    for (int row = 0; row < rows; ++row) {
      std::string text = ReadShownText(ini, EntryKey(row), state);
      if (!text.empty()) state.wallpaperSlots.SetSlot(row, std::move(text));
    }
  }
  ini.CloseIniFile();
}

FileFault SaveSettings(IniFileStorage& files, const SettingsProgramState& state, const MainWindow& window, int dayOfMonth) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.CreateIniFile(state.settingsDirectory + kFileName)) return ini.LastFault();
  bool keepsStoredTexts = false;
  std::size_t textBytes = 0;
  VisitSavedTexts(state, window, [&](const char*, int, const std::string& text) {
    keepsStoredTexts = keepsStoredTexts || StoredTextOf(state, text);
    textBytes += text.size() + sizeof("Entry100000");
  });
  // Only UTF-8 holds them.
  if (keepsStoredTexts) ini.MakeIniUtf8();
  // About what follows; texts that grow as UTF-8 may make the text grow once more.
  ini.ReserveIniWrites(textBytes + 1024);
  auto writeText = [&](const std::string& key, const std::string& text) {
    if (const std::string* stored = StoredTextOf(state, text)) {
      ini.WriteIniStoredText(key, *stored);
    } else {
      ini.WriteIniText(key, text);
    }
  };

  ini.WriteIniComment(kHeaderComment);
  ini.WriteIniComment("");
  ini.SelectIniGroup(kWindowsStartUp);
  ini.WriteIniComment("");
  ini.WriteIniInteger(kPlayStartSound, window.IsLogonSoundTicked() ? 1 : 0);
  ini.WriteIniComment("");

  ini.SelectIniGroup(kRotation);
  ini.WriteIniComment("");
  // A stored interval that is no choice of the combo box (it shows none then) stays as it was.
  const int interval = window.IntervalSelection();
  ini.WriteIniInteger(kStepWide, interval < 0 ? state.loadedInterval : interval);
  ini.WriteIniComment("");

  ini.SelectIniGroup(kLastChange);
  ini.WriteIniComment("");
  ini.WriteIniInteger(kDay, dayOfMonth);
  ini.WriteIniInteger(kCurrentThemeNumber, state.currentThemeNumber);
  ini.WriteIniComment("");

  ini.SelectIniGroup(kThemes);
  ini.WriteIniComment("");
  const int rows = window.RowCount();
  for (int row = 0; row < rows; ++row) writeText(EntryKey(row), window.RowText(row));
  ini.WriteIniComment("");

  ini.SelectIniGroup(kWallpapers);
  ini.WriteIniComment("");
  const int rowsWithSlots = RowsWithSlots(window);
  for (int row = 0; row < rowsWithSlots; ++row) {
    const std::string& text = state.wallpaperSlots.Slot(row);
    if (!text.empty()) writeText(EntryKey(row), text);
  }
  return ini.CloseIniFile() ? FileFault::None : ini.LastFault();
}

std::vector<std::string> TextsSavedWithQuestionMarks(const SettingsProgramState& state, const MainWindow& window) {
  std::vector<std::string> texts;
  VisitSavedTexts(state, window, [&](const char* group, int row, const std::string& text) {
    const auto found = state.storedTexts.find(text);
    if (found != state.storedTexts.end() && found->second.empty()) {
      texts.push_back("[" + std::string(group) + "] " + settings::EntryKey(row) + " = " + text);
    }
  });
  return texts;
}

}  // namespace vistrel
