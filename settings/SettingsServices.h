#pragma once
// Everything the settings program's command loop asks of the system apart from its main window:
// questions, the open-file dialog, file tests, the OS version code, and the work of the other
// parts of the program (settings file, theme application, preview, wallpaper dialog, autostart
// shortcut). SettingsServices_win.cpp provides them on Windows; the native tests record them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/IniFileStorage.h"

namespace vistrel {

class MainWindow;
struct SettingsProgramState;

// What the open-file dialog of "Hinzufügen" is asked for.
struct OpenFileRequest {
  std::string title;
  // Where the dialog starts; empty leaves the choice to the system.
  std::string initialFolder;
  // Shown names and patterns in turn, separated by "|".
  std::string filter;
  // Room for the chosen names, in characters.
  std::uint32_t capacity = 0;
};

// What the open-file dialog returned: the chosen files as full paths, in the dialog's order,
// and how many chosen names were left out because Windows-1252 cannot express them exactly.
struct ChosenFiles {
  std::vector<std::string> paths;
  int leftOut = 0;
  // Of those, the ones whose folder's name cannot be expressed (renaming the file cannot help).
  int folderLeftOut = 0;
};

// The fields of a shell link file.
struct ShortcutFields {
  std::string target;
  std::string link;
  std::string arguments;
  std::string description;
  std::string workingFolder;
  int showCommand = 1;
  int hotkey = 0;
  std::string iconFile;
  int iconIndex = 0;
};

inline constexpr int kStartupFolderId = 7;  // CSIDL_STARTUP

class SettingsServices {
 public:
  virtual ~SettingsServices() = default;

  virtual int OsVersionCode() = 0;
  // The folder of the running program, with its trailing backslash.
  virtual std::string ProgramFolder() = 0;

  // A modal question with Yes and No and the question-mark icon; true only for Yes.
  virtual bool Ask(const std::string& caption, const std::string& text) = 0;
  // The same with No as the default button, for a question whose Yes loses something.
  virtual bool AskNoByDefault(const std::string& caption, const std::string& text) = 0;
  // A modal message with OK and the warning icon.
  virtual void Inform(const std::string& caption, const std::string& text) = 0;
  // A modal message with the warning icon and "Abbrechen", "Wiederholen" (the default) and
  // "Weiter", as Windows names them in its language.
  enum class Retry { Cancel, TryAgain, Continue };
  virtual Retry AskRetry(const std::string& caption, const std::string& text) = 0;
  // The chosen files; none when cancelled.
  virtual ChosenFiles ChooseFiles(const OpenFileRequest& request) = 0;
  // The size of a file, or nothing when the path names no file (missing, or a folder).
  virtual std::optional<std::uint64_t> FileSize(const std::string& path) = 0;
  // Whether the path names an existing folder.
  virtual bool FolderExists(const std::string& path) = 0;
  // Removes the file, also a read-only one. True when it is gone (or was not there).
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual void Sleep(int milliseconds) = 0;

  // The folder that holds the settings file (trailing backslash); made when it is missing.
  virtual std::string PrepareSettingsDirectory() = 0;
  // Fill the main window and the slot table from the settings file / write it from them; each
  // tells why the file could not be read or written, FileFault::None when it was (the load
  // gives NotFound when there is none). MergeStoredSettings: as in settings/SettingsFile.h.
  virtual FileFault LoadSettings(SettingsProgramState& state, MainWindow& window) = 0;
  virtual FileFault MergeStoredSettings(SettingsProgramState& state, MainWindow& window) = 0;
  virtual FileFault SaveSettings(const SettingsProgramState& state, MainWindow& window) = 0;

  virtual std::string ExpandEnvironmentText(const std::string& text) = 0;
  // The main window keeps painting and takes no input meanwhile.
  virtual void ApplyTheme(const std::string& themePath) = 0;
  // The visual style name for the status bar of the theme file at `themePath`.
  virtual std::string ReadVisualStyleName(const std::string& themePath) = 0;
  // Makes the preview image of the theme at `themePath` (already expanded; empty for none)
  // and hands it to the preview button.
  virtual void ShowPreview(const std::string& themePath, bool themePack) = 0;
  // Releases the last preview image when the program ends.
  virtual void ReleasePreview() = 0;
  // The wallpaper dialog for `row` (a row inside the slot table); true when confirmed.
  virtual bool EditWallpapers(const std::string& themePath, int row, SettingsProgramState& state) = 0;

  // The shell folder `folderId` with a backslash appended, or empty when it is not known.
  virtual std::string GetSpecialFolderPath(int folderId) = 0;
  // Writes the shell link, making its folder when it is missing and replacing a read-only old
  // link. True only when the link file was written.
  virtual bool CreateShortcut(const ShortcutFields& fields) = 0;
};

}  // namespace vistrel
