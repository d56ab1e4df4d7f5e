#pragma once
#include "common/IniFile.h"
#include "common/IniFileStorage.h"
#include "launcher/LauncherState.h"

namespace vistrel {

// Reads the settings file of state.settingsDirectory into `state`: the theme applied last, the
// next one (Entry0 again after the last entry, with CurrentThemeNumber -1 meanwhile) and the
// next theme's wallpaper list text. A missing file changes nothing; a missing group leaves its
// fields as they were. A file held by another program is tried again for a second; why it could
// not be read stays in state.SettingsFault.
void LoadLauncherSettings(LauncherState& state, IniFileStorage& files);
// The same from a settings file that is open already.
void ReadLauncherSettings(LauncherState& state, IniFile& ini);

// Whether the interval has run out, given today's day of the month (1..31). A day below Day
// means the month has turned; the month that ended counts as 31 days whatever its length.
// Stored values that would never come round again (a hand-edited file) do not stop the
// rotation: a Day that no month has counts as due, and an interval beyond the 30 days that this
// count can see counts as 30.
bool IsRotationDue(const LauncherState& state, int todayDayOfMonth);

}  // namespace vistrel
