#include "launcher/LauncherRun.h"

#include "common/OsVersion.h"
#include "launcher/LauncherSettings.h"
#include "launcher/Rotation.h"

namespace vistrel {

int RunLauncher(LauncherSystem& system, LauncherState& state, LaunchRecord& record) {
  if (system.OsVersionCode() < kMinimumOsVersionCode) {
    system.ShowWindowsTooOldMessage();
    return 0;
  }
  state.settingsDirectory = system.PrepareSettingsDirectory();
  LoadLauncherSettings(state, system.Files());
  record.settingsRead = state.SettingsFileRead.has_value();
  // Whatever the file holds is unknown: no sound from a guessed theme, and no change that would
  // write over what could not be read. The next sign-in tries again.
  if (state.SettingsFault != FileFault::None && state.SettingsFault != FileFault::NotFound) {
    record.settingsFault = state.SettingsFault;
    return 0;
  }
  record.logonSoundAsked = system.OsVersionCode() > 80 && state.PlayStartSound == 1;
  if (record.logonSoundAsked) system.PlayLogonSound(state.CurrentThemePath);
  record.lastChangeDay = state.Day;
  record.interval = state.StepWide;
  record.today = system.TodayDayOfMonth();
  record.due = IsRotationDue(state, system.TodayDayOfMonth());
  if (!record.due) return 0;
  if (!AdvanceRotation(state, system.Files(), system.TodayDayOfMonth())) {
    record.changeLeftOut = "die Einstellungen wurden inzwischen gespeichert und sind heute nicht f\xE4llig";
    return 0;
  }
  record.themesPassedOver = state.PassedOverThemes;
  // Without a theme (no settings file, an empty list) there is nothing to hand to Windows, and
  // waiting for a personalization window that never opens would keep the launcher alive. A path
  // the code page cannot express names no file either.
  if (state.NextThemePath.empty()) {
    record.noThemeReason = "keine Themes in der Liste";
  } else if (!state.NextThemeNameable) {
    record.noThemeReason = "Name in Windows-1252 nicht darstellbar: " + state.NextThemePath;
  } else {
    system.ApplyTheme(state.NextThemePath, state.ChosenWallpaper);
  }
  return 0;
}

}  // namespace vistrel
