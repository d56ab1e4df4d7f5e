#pragma once
// The settings program's services on Windows. The work of later parts of the program (settings
// file, preview, wallpaper dialog, shortcut) is reached from here.
#include <windows.h>

#include "common/IniFileStorage_win.h"
#include "settings/PreviewImage_win.h"
#include "settings/SettingsServices.h"

namespace vistrel {

class MainWindowWin;

class SettingsServicesWin final : public SettingsServices {
 public:
  explicit SettingsServicesWin(MainWindowWin& window);

  int OsVersionCode() override;
  std::string ProgramFolder() override;
  bool Ask(const std::string& caption, const std::string& text) override;
  bool AskNoByDefault(const std::string& caption, const std::string& text) override;
  void Inform(const std::string& caption, const std::string& text) override;
  Retry AskRetry(const std::string& caption, const std::string& text) override;
  ChosenFiles ChooseFiles(const OpenFileRequest& request) override;
  std::optional<std::uint64_t> FileSize(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  void Sleep(int milliseconds) override;

  std::string PrepareSettingsDirectory() override;
  FileFault LoadSettings(SettingsProgramState& state, MainWindow& window) override;
  FileFault MergeStoredSettings(SettingsProgramState& state, MainWindow& window) override;
  FileFault SaveSettings(const SettingsProgramState& state, MainWindow& window) override;
  std::string ExpandEnvironmentText(const std::string& text) override;
  void ApplyTheme(const std::string& themePath) override;
  std::string ReadVisualStyleName(const std::string& themePath) override;
  void ShowPreview(const std::string& themePath, bool themePack) override;
  void ReleasePreview() override;
  bool EditWallpapers(const std::string& themePath, int row, SettingsProgramState& state) override;
  std::string GetSpecialFolderPath(int folderId) override;
  bool CreateShortcut(const ShortcutFields& fields) override;

 private:
  // Message boxes and the file dialog belong to the main window while it is shown, so that it
  // takes no input meanwhile.
  HWND Owner() const;
  // The preview picture at the preview button's size in pixels of the screen.
  void FitPreviewToButton();
  // Pictures are decoded on the preview's worker once the window exists; false before that,
  // or when no thread could start.
  bool DecodeOffThread();

  MainWindowWin& window_;
  WindowsIniFileStorage themeFiles_;
  // The status bar waits for the style name of the selected theme file or pack from the
  // preview's worker; the row's text as the list holds it.
  bool stylePending_ = false;
  std::string stylePath_;
  PreviewImage preview_;
};

}  // namespace vistrel
