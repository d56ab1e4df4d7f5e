#pragma once
// The settings program's own read and write of Vistrel.ini: read once at start-up into the main
// window and the wallpaper slot table, written whole from them by "Übernehmen". The launcher's
// reads and its partial rewrite are its own (launcher/).
#include <string>
#include <vector>

#include "common/IniFileStorage.h"
#include "settings/MainWindow.h"
#include "settings/SettingsProgram.h"

namespace vistrel {

// Fills the main window (theme rows, interval, logon-sound check box) and the slot table from
// the settings file in state.settingsDirectory, and takes the loaded interval and the current
// theme number into `state`. A missing group leaves what it would have set as it was. The theme
// list ends at the first empty entry, and wallpaper texts are read only for rows that have a
// slot in the table. FileFault::None when the file was read; NotFound when there is none;
// any other fault when a file is there but could not be read whole (held by another program,
// too large, a folder, a read error, access denied). Unless it was read, nothing changes.
FileFault LoadSettings(IniFileStorage& files, SettingsProgramState& state, MainWindow& window);

// For a file that could not be read at start-up and can be now: the stored themes go first, in
// their order and with their wallpaper texts, then the window's rows that the file does not
// hold, with theirs; the selection stays on the theme that was selected. The interval and the
// logon-sound box keep what the user chose in this run, else take the stored ones. The result
// is as LoadSettings'; unless it is None, nothing changes.
FileFault MergeStoredSettings(IniFileStorage& files, SettingsProgramState& state, MainWindow& window);

// Writes the settings file anew from the main window, the slot table and
// state.currentThemeNumber; `dayOfMonth` (today, 1 to 31) becomes the day of the last change.
// Nothing else of an older file is kept. When the file cannot be written, the old file stays as
// it was and the result says why; FileFault::None when the new content is on disk.
// Texts that Windows-1252 cannot hold are written back as the file stored them (the file is then
// UTF-8), and a stored interval that the combo box cannot show stays unless another is chosen.
FileFault SaveSettings(IniFileStorage& files, const SettingsProgramState& state, const MainWindow& window, int dayOfMonth);

// The entries ("[Themes] Entry3 = C:\?mega.theme") that a save would write with "?" for a
// character: two different stored texts that the window shows alike, so that neither can be
// told from the other.
std::vector<std::string> TextsSavedWithQuestionMarks(const SettingsProgramState& state, const MainWindow& window);

}  // namespace vistrel
