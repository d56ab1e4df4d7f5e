#include "common/ApplyTheme_win.h"

#include <windows.h>

#include "common/Cp1252Wide_win.h"
#include "common/Delay_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/OsVersion_win.h"
#include "common/PersonalizationWindow_win.h"
#include "common/ThemeApplySystem_win.h"

namespace vistrel {
namespace {

HWND AsWindow(WindowId window) { return reinterpret_cast<HWND>(window); }

}  // namespace

int Win32ThemeApplySystem::OsVersionCode() { return CurrentOsVersionCode(); }

std::string Win32ThemeApplySystem::EnvironmentValue(const std::string& name) {
  return vistrel::EnvironmentValue(name);
}

void Win32ThemeApplySystem::NoteExistingWindows() { existingWindows_ = ExistingTopLevelWindows(); }

std::optional<std::int64_t> Win32ThemeApplySystem::StartProgram(const ProgramCall& call) {
  started_ = call.document ? OpenDocument(call.program, call.fileType)
                           : vistrel::StartProgram(call.program, call.parameters, "");
  if (!started_) return std::nullopt;
  return started_->programId;
}

void Win32ThemeApplySystem::ReleaseProgram() { started_.reset(); }

std::optional<WindowId> Win32ThemeApplySystem::FindPersonalizationWindow(int osVersionCode,
                                                                         std::int64_t programId) {
  HWND window = vistrel::FindPersonalizationWindow(osVersionCode, programId, existingWindows_);
  if (!window) return std::nullopt;
  return reinterpret_cast<WindowId>(window);
}

// ShowWindow on another process's window waits until that window has handled the change; the
// asynchronous form lets a window that has stopped answering not hold the caller.
void Win32ThemeApplySystem::HideWindow(WindowId window) {
  ShowWindowAsync(AsWindow(window), SW_HIDE);
}

// Sent, not posted, so that the window has closed before the caller goes on. A window that does
// not answer in time gets the message posted instead, to handle once it answers again: a sent
// message that timed out may be dropped (Wine does, and a window taken for hung is never sent
// one).
void Win32ThemeApplySystem::SendToWindow(WindowId window, WindowMessage message) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(AsWindow(window), message.message, message.wParam, 0,
                           SMTO_NORMAL | SMTO_ABORTIFHUNG, kCloseMessageTimeoutMilliseconds,
                           &result)) {
    PostMessageW(AsWindow(window), message.message, message.wParam, 0);
  }
}

void Win32ThemeApplySystem::SetDesktopWallpaper(const std::string& path) {
  std::wstring widePath = WideFromCp1252(path);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, widePath.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

void Win32ThemeApplySystem::Delay(int milliseconds) { vistrel::Delay(milliseconds); }

int ApplyTheme(const std::string& themePath) {
  Win32ThemeApplySystem system;
  return ApplyTheme(system, themePath, std::nullopt);
}

int ApplyTheme(const std::string& themePath, const WallpaperTail& tail) {
  Win32ThemeApplySystem system;
  return ApplyTheme(system, themePath, tail);
}

}  // namespace vistrel
