#include "launcher/Launcher_win.h"

#include <windows.h>

#include "common/ApplyTheme_win.h"
#include "common/IniFileStorage_win.h"
#include "common/OsVersion_win.h"
#include "common/SettingsDirectory_win.h"
#include "launcher/LauncherRun.h"
#include "launcher/LogonSound_win.h"

namespace vistrel {
namespace {

class WindowsLauncherSystem final : public LauncherSystem {
 public:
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
    PlaySoundFile(sound, ReadLogonSound(files_, themePath));
  }
  void ApplyTheme(const std::string& themePath, const std::string& chosenWallpaper) override {
    vistrel::ApplyTheme(themePath, WallpaperTail{chosenWallpaper});
  }

 private:
  WindowsIniFileStorage files_;
};

}  // namespace

int RunLauncher() {
  WindowsLauncherSystem system;
  LauncherState state;
  return RunLauncher(system, state);
}

}  // namespace vistrel
