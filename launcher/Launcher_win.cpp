#include "launcher/Launcher_win.h"

#include <windows.h>

#include "common/ApplyTheme_win.h"
#include "common/IniFileStorage_win.h"
#include "common/OsVersion_win.h"
#include "common/SettingsDirectory_win.h"
#include "launcher/LaunchLog_win.h"
#include "launcher/LauncherRun.h"
#include "launcher/LogonSound_win.h"

namespace vistrel {
namespace {

class WindowsLauncherSystem final : public LauncherSystem {
 public:
  explicit WindowsLauncherSystem(LaunchRecord& record) : record_(record) {}

  int OsVersionCode() override { return CurrentOsVersionCode(); }
  void ShowWindowsTooOldMessage() override { ShowUnsupportedWindowsMessage(); }
  std::string PrepareSettingsDirectory() override { return vistrel::PrepareSettingsDirectory(); }
  int TodayDayOfMonth() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wDay;
  }
  IniFileStorage& Files() override { return files_; }

  void PlayLogonSound(const std::string& themePath) override {
    Win32SoundSystem sound;
    record_.logonSound = ReadLogonSound(files_, themePath);
    PlaySoundFile(sound, record_.logonSound);
  }
  void ApplyTheme(const std::string& themePath, const std::string& chosenWallpaper) override {
    ApplyThemeRecorded(themePath, chosenWallpaper, record_);
  }

 private:
  WindowsIniFileStorage files_;
  LaunchRecord& record_;
};

}  // namespace

int RunLauncher() {
  LaunchRecord record;
  record.time = LocalTimeText();
  WindowsLauncherSystem system(record);
  LauncherState state;
  const int exitCode = RunLauncher(system, state, record);
  // Below XP there is no settings folder, and no log.
  if (!state.settingsDirectory.empty()) {
    WindowsIniFileStorage files;
    WriteLaunchLog(files, state.settingsDirectory, record);
  }
  return exitCode;
}

}  // namespace vistrel
