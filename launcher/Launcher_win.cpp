#include "launcher/Launcher_win.h"

#include <windows.h>

#include "common/IniFileStorage_win.h"
#include "common/OsVersion_win.h"
#include "common/SettingsDirectory_win.h"
#include "launcher/LauncherRun.h"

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

  // The logon sound and theme application plug in here.
  void PlayLogonSound(const std::string&) override {}
  void ApplyTheme(const std::string&, const std::string&) override {}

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
