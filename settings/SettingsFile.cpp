#include "settings/SettingsFile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Cp1252Text.h"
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
std::string ReadShownText(IniFile& ini, const std::string& key, std::map<std::string, std::string>& storedTexts) {
  std::string shown = ini.ReadIniText(key, "");
  if (!ini.IsUtf8()) return shown;
  std::string stored = ini.ReadIniStoredText(key, "");
  if (Utf8ToCp1252(stored)) return shown;
  const auto [known, added] = storedTexts.try_emplace(shown, stored);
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


// What a settings file holds for the window; unset where its group is missing.
struct StoredSettings {
  std::optional<bool> logonSound;
  std::optional<int> interval;
  std::optional<int> currentThemeNumber;
  std::vector<std::string> rows;
  // The wallpaper text of each row that has a slot; empty where there is none.
  std::vector<std::string> slots;
  std::map<std::string, std::string> storedTexts;
};

FileFault ReadStoredSettings(IniFileStorage& files, const std::string& directory, StoredSettings& stored) {
  using namespace settings;
  IniFile ini(files);
  if (!ini.OpenIniFile(directory + kFileName)) return ini.LastFault();
  if (ini.SelectIniGroup(kWindowsStartUp)) stored.logonSound = ini.ReadIniInteger(kPlayStartSound, 0) != 0;
  if (ini.SelectIniGroup(kRotation)) stored.interval = ini.ReadIniInteger(kStepWide, 0);
  if (ini.SelectIniGroup(kLastChange)) stored.currentThemeNumber = ini.ReadIniInteger(kCurrentThemeNumber, 0);
  if (ini.SelectIniGroup(kThemes)) {
    stored.rows.reserve(ini.CountIniKeys());
    for (int row = 0;; ++row) {
      std::string path = ReadShownText(ini, EntryKey(row), stored.storedTexts);
      if (path.empty()) break;
      stored.rows.push_back(std::move(path));
    }
  }
  stored.slots.resize(std::min<std::size_t>(stored.rows.size(), kWallpaperSlotCount));
  if (ini.SelectIniGroup(kWallpapers)) {
    for (std::size_t row = 0; row < stored.slots.size(); ++row) {
      stored.slots[row] = ReadShownText(ini, EntryKey(static_cast<int>(row)), stored.storedTexts);
    }
  }
  ini.CloseIniFile();
  return FileFault::None;
}

// Two stored texts shown alike cannot be told apart, whichever reading found them.
void TakeStoredTexts(std::map<std::string, std::string>& into, const std::map<std::string, std::string>& texts) {
  for (const auto& [shown, stored] : texts) {
    const auto [known, added] = into.try_emplace(shown, stored);
    if (!added && known->second != stored) known->second.clear();
  }
}

}  // namespace

FileFault LoadSettings(IniFileStorage& files, SettingsProgramState& state, MainWindow& window) {
  StoredSettings stored;
  if (const FileFault fault = ReadStoredSettings(files, state.settingsDirectory, stored); fault != FileFault::None) {
    return fault;
  }
  if (stored.logonSound) window.SetLogonSoundTicked(*stored.logonSound);
  if (stored.interval) {
    state.loadedInterval = *stored.interval;
    // A value that is no item leaves the combo box without a selection.
    window.SelectInterval(state.loadedInterval);
  }
  if (stored.currentThemeNumber) state.currentThemeNumber = *stored.currentThemeNumber;
  TakeStoredTexts(state.storedTexts, stored.storedTexts);
  for (std::size_t row = 0; row < stored.slots.size(); ++row) {
    if (!stored.slots[row].empty()) state.wallpaperSlots.SetSlot(static_cast<int>(row), std::move(stored.slots[row]));
  }
  window.AppendRows(std::move(stored.rows));
  return FileFault::None;
}

FileFault MergeStoredSettings(IniFileStorage& files, SettingsProgramState& state, MainWindow& window) {
  StoredSettings stored;
  if (const FileFault fault = ReadStoredSettings(files, state.settingsDirectory, stored); fault != FileFault::None) {
    return fault;
  }
  const int selected = window.FirstSelectedRow();
  const std::string selectedText = selected == kNoRow ? std::string() : window.RowText(selected);
  std::vector<std::string> rows = stored.rows;
  std::vector<std::string> slots = stored.slots;
  auto rowOf = [&](const std::string& text) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (EqualsIgnoringAsciiCase(rows[row], text)) return static_cast<int>(row);
    }
    return kNoRow;
  };
  for (int row = 0; row < window.RowCount(); ++row) {
    const std::string text = window.RowText(row);
    const std::string& slot = state.wallpaperSlots.Slot(row);
    int at = rowOf(text);
    if (at == kNoRow) {
      at = static_cast<int>(rows.size());
      rows.push_back(text);
    }
    // Wallpapers chosen in this run are the newer choice.
    if (HasWallpaperSlot(at) && !slot.empty()) {
      if (slots.size() <= static_cast<std::size_t>(at)) slots.resize(at + 1);
      slots[at] = slot;
    }
  }
  WallpaperSlotTable table;
  for (std::size_t row = 0; row < slots.size(); ++row) table.SetSlot(static_cast<int>(row), slots[row]);
  state.wallpaperSlots = table;
  TakeStoredTexts(state.storedTexts, stored.storedTexts);
  if (stored.interval) {
    state.loadedInterval = *stored.interval;
    if (!state.intervalChosen) window.SelectInterval(*stored.interval);
  }
  if (stored.logonSound && !state.logonSoundChosen) window.SetLogonSoundTicked(*stored.logonSound);
  std::vector<int> all(window.RowCount());
  for (int row = 0; row < window.RowCount(); ++row) all[row] = row;
  window.RemoveRows(all);
  const int newSelection = selectedText.empty() ? kNoRow : rowOf(selectedText);
  window.AppendRows(std::move(rows));
  if (newSelection != kNoRow) window.SelectRow(newSelection);
  return FileFault::None;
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
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + temporary string.
      std::string line = "[";
      line += group;
      line += "] ";
      line += settings::EntryKey(row);
      line += " = ";
      line += text;
      texts.push_back(std::move(line));
    }
  });
  return texts;
}

}  // namespace vistrel
