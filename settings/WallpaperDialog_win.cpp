#include "settings/WallpaperDialog_win.h"

#include <objbase.h>
#include <shlobj.h>

#include <optional>
#include <vector>

#include "common/AnsiWide_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/OsVersion_win.h"
#include "settings/SettingsTexts.h"
#include "settings/WallpaperDialog.h"
#include "settings/WallpaperDialogWindow_win.h"

namespace vistrel {
namespace {

// Starts the folder-choice dialog on the dialog's current folder.
int CALLBACK FolderChoiceCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

class WallpaperDialogSystemWin final : public WallpaperDialogSystem {
 public:
  WallpaperDialogSystemWin(const WallpaperDialogHost& host, const WallpaperDialogWindowWin& window)
      : host_(host), window_(window) {}

  std::string ReadThemeWallpaper(const std::string& themePath) override {
    return host_.readThemeWallpaper ? host_.readThemeWallpaper(themePath) : std::string();
  }

  std::string ProgramFilesFolder() override {
    const std::string value = EnvironmentValue("ProgramFiles");
    return host_.expandEnvironmentText ? host_.expandEnvironmentText(value) : value;
  }

  int OsVersionCode() override { return CurrentOsVersionCode(); }

  std::vector<FolderEntry> ListFolder(const std::string& folder) override {
    // The wide listing: the ANSI one hands out a best fit ("o" for "ő") that names another
    // file or none. A name without an exact 8-bit form is not offered.
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WideFromAnsi(folder + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      if (std::optional<std::string> name = AnsiFromWide(found.cFileName)) {
        entries.push_back({std::move(*name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
  }

  std::string ChooseFolder(const std::string& start) override {
    // The dialog's new style needs OLE, for the length of this one call.
    const HRESULT ole = OleInitialize(nullptr);
    wchar_t displayName[MAX_PATH] = L"";
    const std::wstring title = WideFromAnsi(texts::kFolderChoiceTitle);
    const std::wstring startFolder = WideFromAnsi(start);
    BROWSEINFOW info{};
    info.hwndOwner = window_.Handle();
    info.pidlRoot = nullptr;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_USENEWUI;
    info.lpfn = FolderChoiceCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    std::string folder;
    bool unusable = false;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
      // A virtual folder (the computer, the network) has no path: that counts as cancelled.
      wchar_t path[MAX_PATH] = L"";
      if (SHGetPathFromIDListW(chosen, path)) {
        // So does a folder whose name has no exact 8-bit form, said in a word.
        const std::optional<std::string> ansi = AnsiFromWide(path);
        unusable = !ansi;
        if (ansi) folder = *ansi;
      }
      CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    if (unusable) {
      MessageBoxW(window_.Handle(), WideFromAnsi(texts::kFolderNameUnusable).c_str(),
                  WideFromAnsi(texts::kFolderChoiceTitle).c_str(), MB_OK | MB_ICONWARNING);
    }
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
  }

  void Beep() override { MessageBeep(MB_OK); }

  void EnableMainWindow(bool enabled) override {
    if (host_.mainWindow) EnableWindow(host_.mainWindow, enabled ? TRUE : FALSE);
  }

  void FocusThemeList() override {
    if (host_.themeList) SetFocus(host_.themeList);
  }

 private:
  const WallpaperDialogHost& host_;
  const WallpaperDialogWindowWin& window_;
};

}  // namespace

int EditWallpapers(const std::string& themePath, int themePosition, WallpaperSlotTable& slots,
                   const WallpaperDialogHost& host) {
  WallpaperDialog* running = nullptr;
  WallpaperDialogWindowWin window(GetModuleHandleW(nullptr), host.mainWindow, [&running](WallpaperDialogEvent event) {
    if (running) running->HandleEvent(event);
  });
  WallpaperDialogSystemWin system(host, window);
  WallpaperDialog dialog(window, system, slots, themePath, themePosition);
  running = &dialog;
  if (!dialog.Open()) return 0;

  MSG message;
  while (!dialog.Ended()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: leave the quit message for the main loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      dialog.HandleEvent(WallpaperDialogEvent::Cancel);
      break;
    }
    if (!window.Handle() || !IsDialogMessageW(window.Handle(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  dialog.Close();
  running = nullptr;
  return dialog.Result();
}

}  // namespace vistrel
