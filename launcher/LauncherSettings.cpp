#include "launcher/LauncherSettings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "common/Cp1252.h"
#include "common/IniFile.h"
#include "common/PathText.h"
#include "common/SettingsKeys.h"

namespace vistrel {

namespace {

// A theme path as Windows-1252 text; `nameable` is cleared when the file stores a character the
// code page lacks, which is then read as "?", or a text that is no path at all.
std::string ReadThemePath(IniFile& ini, std::int64_t number, bool& nameable) {
  using settings::EntryKey;
  if (ini.IsUtf8()) nameable = Utf8ToCp1252(ini.ReadIniStoredText(EntryKey(number), "")).has_value();
  std::string path = ini.ReadIniText(EntryKey(number), "");
  if (!IsPathText(path)) nameable = false;
  return path;
}

// A next theme that names no file Windows could be handed is passed over for the one after it
// (wrapping like any last entry), so that the change recorded is the change made; once round the
// list, the first one stays, and nothing is applied.
void PassOverUnnameableThemes(LauncherState& state, IniFile& ini) {
  using settings::EntryKey;
  constexpr std::int32_t kLastNumber = std::numeric_limits<std::int32_t>::max();
  const LauncherState before = state;
  std::set<std::int64_t> passedOver;
  while (!state.NextThemeNameable && !state.NextThemePath.empty()) {
    const std::int64_t passed = std::int64_t{state.CurrentThemeNumber} + 1;
    if (!passedOver.insert(passed).second) {
      const std::string names = state.PassedOverThemes;
      state = before;
      state.PassedOverThemes = names;
      return;
    }
    if (!state.PassedOverThemes.empty()) state.PassedOverThemes += ", ";
    state.PassedOverThemes += EntryKey(passed) + " " + state.NextThemePath;
    if (passed >= kLastNumber) break;
    state.CurrentThemeNumber = static_cast<std::int32_t>(passed);
    state.NextThemeNameable = true;
    state.NextThemePath = ReadThemePath(ini, passed + 1, state.NextThemeNameable);
    if (state.NextThemePath.empty()) {
      state.CurrentThemeNumber = -1;
      state.NextThemeNameable = true;
      state.NextThemePath = ReadThemePath(ini, 0, state.NextThemeNameable);
    }
  }
}

}  // namespace

void LoadLauncherSettings(LauncherState& state, IniFileStorage& files) {
  IniFile ini(files);
  // A sync tool or virus scanner looks at the file just after sign-in, for a moment.
  for (int attempt = 1; !ini.OpenIniFile(state.settingsDirectory + settings::kFileName); ++attempt) {
    state.SettingsFault = ini.LastFault();
    if (state.SettingsFault != FileFault::InUse || attempt == IniFile::kReplaceAttempts) return;
    files.Pause(100);
  }
  state.SettingsFault = FileFault::None;
  state.SettingsFileRead = ini.ContentRead();
  ReadLauncherSettings(state, ini);
  ini.CloseIniFile();
}

void ReadLauncherSettings(LauncherState& state, IniFile& ini) {
  using namespace settings;
  constexpr std::int32_t kLastNumber = std::numeric_limits<std::int32_t>::max();
  if (ini.SelectIniGroup(kWindowsStartUp)) state.PlayStartSound = ini.ReadIniInteger(kPlayStartSound, 0);
  if (ini.SelectIniGroup(kRotation)) state.StepWide = ini.ReadIniInteger(kStepWide, 0);
  if (ini.SelectIniGroup(kLastChange)) {
    state.Day = ini.ReadIniInteger(kDay, 1);
    state.CurrentThemeNumber = ini.ReadIniInteger(kCurrentThemeNumber, 0);
  }
  if (ini.SelectIniGroup(kThemes)) {
    bool currentNameable = true;
    state.CurrentThemePath = ReadThemePath(ini, state.CurrentThemeNumber, currentNameable);
    // Its logon sound is read from it: a "?" put in for a character names another file, or none.
    if (!currentNameable) state.CurrentThemePath.clear();
    // The largest number has no entry after it: it wraps like any last entry.
    if (state.CurrentThemeNumber < kLastNumber) {
      state.NextThemePath = ReadThemePath(ini, std::int64_t{state.CurrentThemeNumber} + 1, state.NextThemeNameable);
    }
    if (state.NextThemePath.empty()) {
      state.CurrentThemeNumber = -1;
      state.NextThemePath = ReadThemePath(ini, 0, state.NextThemeNameable);
    }
    PassOverUnnameableThemes(state, ini);
  }
  // Without a theme list the stored number is used as it is, only that the largest one still
  // has nothing after it.
  if (state.CurrentThemeNumber == kLastNumber) state.CurrentThemeNumber = -1;
  if (ini.SelectIniGroup(kWallpapers)) {
    state.NextWallpaperList = ini.ReadIniStoredText(EntryKey(std::int64_t{state.CurrentThemeNumber} + 1), "");
    state.WallpaperListUtf8 = ini.IsUtf8();
  }
}

bool IsRotationDue(const LauncherState& state, int todayDayOfMonth) {
  // Day is only rewritten by a due run: a day no month has would stop the rotation for good.
  if (state.Day < 0 || state.Day > 31) return true;
  // The count below sees at most 30 days (the month that ended counts as 31, and the same day of
  // the month as none): a longer interval would never run out.
  constexpr std::int32_t kLongestInterval = 30;
  const std::int64_t today = todayDayOfMonth;
  const std::int64_t target = std::int64_t{state.Day} + std::min(state.StepWide, kLongestInterval);
  return today >= target || (today < state.Day && today + 31 >= target);
}

}  // namespace vistrel
