#pragma once
// The launcher's run at sign-in, written against the few things it asks of the system, so that
// the whole run is tested natively with a fake (tests/native/LauncherRunTest.cpp).
#include <string>

#include "common/IniFileStorage.h"
#include "launcher/LaunchLog.h"
#include "launcher/LauncherState.h"

namespace vistrel {

class LauncherSystem {
 public:
  virtual ~LauncherSystem() = default;

  // Asked afresh at every use, as the system may answer differently for each program.
  virtual int OsVersionCode() = 0;
  // The message for systems older than XP; returns when the user has closed it.
  virtual void ShowWindowsTooOldMessage() = 0;
  // The settings directory of this run, its folder created where needed.
  virtual std::string PrepareSettingsDirectory() = 0;
  // Today's day of the month in local time, 1..31.
  virtual int TodayDayOfMonth() = 0;
  virtual IniFileStorage& Files() = 0;

  // Plays the logon sound named by a theme file and returns when it has ended.
  virtual void PlayLogonSound(const std::string& themePath) = 0;
  // Applies a theme file, then sets the chosen extra wallpaper when there is one.
  virtual void ApplyTheme(const std::string& themePath, const std::string& chosenWallpaper) = 0;
};

// Version check, settings, logon sound, due test, rotation step and theme; returns the exit
// code, which is 0 in every case. Notes in `record` what the run decided for the launcher's
// log (the system notes what Windows did).
int RunLauncher(LauncherSystem& system, LauncherState& state, LaunchRecord& record);
// The same without a record (inline: the launcher always keeps one, so it never carries this).
inline int RunLauncher(LauncherSystem& system, LauncherState& state) {
  LaunchRecord record;
  return RunLauncher(system, state, record);
}

}  // namespace vistrel
