#include "launcher/LauncherRun.h"

#include "common/OsVersion.h"
#include "launcher/LauncherSettings.h"
#include "launcher/Rotation.h"

namespace vistrel {

int RunLauncher(LauncherSystem& system, LauncherState& state) {
  if (system.OsVersionCode() < kMinimumOsVersionCode) {
    system.ShowWindowsTooOldMessage();
    return 0;
  }
  state.settingsDirectory = system.PrepareSettingsDirectory();
  LoadLauncherSettings(state, system.Files());
  // Whatever the file holds is unknown: no sound from a guessed theme, and no change that would
  // write over what could not be read. The next sign-in tries again.
  if (state.SettingsFault != FileFault::None && state.SettingsFault != FileFault::NotFound) return 0;
  if (system.OsVersionCode() > 80 && state.PlayStartSound == 1) system.PlayLogonSound(state.CurrentThemePath);
  if (!IsRotationDue(state, system.TodayDayOfMonth())) return 0;
  if (!AdvanceRotation(state, system.Files(), system.TodayDayOfMonth())) return 0;
  // Without a theme (no settings file, an empty list) there is nothing to hand to Windows, and
  // waiting for a personalization window that never opens would keep the launcher alive. A path
  // the code page cannot express names no file either.
  if (!state.NextThemePath.empty() && state.NextThemeNameable) {
    system.ApplyTheme(state.NextThemePath, state.ChosenWallpaper);
  }
  return 0;
}

}  // namespace vistrel
