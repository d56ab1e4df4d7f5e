#include "launcher/LaunchLog_win.h"

#include <windows.h>

#include <cstdio>

#include "common/ThemeApplySystem_win.h"

namespace vistrel {

namespace {

// The real system, with a note of each step taken.
class RecordingThemeApplySystem final : public ThemeApplySystem {
 public:
  explicit RecordingThemeApplySystem(LaunchRecord& record) : record_(record) {}

  bool Started() const { return startCalled_; }

  int OsVersionCode() override { return system_.OsVersionCode(); }
  std::string EnvironmentValue(const std::string& name) override { return system_.EnvironmentValue(name); }
  void NoteExistingWindows() override { system_.NoteExistingWindows(); }
  std::optional<std::int64_t> StartProgram(const ProgramCall& call) override {
    startCalled_ = true;
    handedOver_ = GetTickCount64();
    SetLastError(ERROR_SUCCESS);
    std::optional<std::int64_t> id = system_.StartProgram(call);
    if (!id) record_.startError = GetLastError();
    return id;
  }
  void ReleaseProgram() override { system_.ReleaseProgram(); }
  std::optional<WindowId> FindPersonalizationWindow(int osVersionCode, std::int64_t programId) override {
    std::optional<WindowId> window = system_.FindPersonalizationWindow(osVersionCode, programId);
    if (window) record_.windowFound = true;
    return window;
  }
  void HideWindow(WindowId window) override {
    system_.HideWindow(window);
    // The system's tick count rather than std::chrono's clock, whose runtime would look up a
    // function of kernel32 by an 8-bit name.
    record_.hiddenAfterMilliseconds = static_cast<std::int64_t>(GetTickCount64() - handedOver_);
  }
  void SendToWindow(WindowId window, WindowMessage message) override {
    system_.SendToWindow(window, message);
    record_.windowClosed = !IsWindow(reinterpret_cast<HWND>(window));
  }
  void SetDesktopWallpaper(const std::string& path) override {
    system_.SetDesktopWallpaper(path);
    record_.wallpaper = path;
  }
  void Delay(int milliseconds) override { system_.Delay(milliseconds); }

 private:
  Win32ThemeApplySystem system_;
  LaunchRecord& record_;
  bool startCalled_ = false;
  ULONGLONG handedOver_ = GetTickCount64();
};

}  // namespace

std::string LocalTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

void ApplyThemeRecorded(const std::string& themePath, const std::string& chosenWallpaper, LaunchRecord& record) {
  RecordingThemeApplySystem system(record);
  record.themeHandedOver = themePath;
  ApplyTheme(system, themePath, WallpaperTail{chosenWallpaper});
  if (!system.Started()) {
    record.themeHandedOver.clear();
    record.noThemeReason = "kein Theme-Dateityp: " + themePath;
  }
}

}  // namespace vistrel
