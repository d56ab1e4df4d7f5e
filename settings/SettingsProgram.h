#pragma once
// The settings program's start-up and command loop, over its main window and its services.
// The Win32 message loop turns messages into Events and hands them to HandleEvent.
#include <map>
#include <string>
#include <vector>

#include "settings/MainWindow.h"
#include "settings/SettingsServices.h"
#include "settings/WallpaperSlots.h"

namespace vistrel {

struct SettingsProgramState {
  std::string settingsDirectory;
  WallpaperSlotTable wallpaperSlots;
  // The next event runs the selection refresh.
  bool refreshPending = true;
  // Something was changed that "Übernehmen" would save; never cleared during a run.
  bool modified = false;
  // The interval as the settings file held it; choosing another one counts as a change.
  int loadedInterval = 0;
  // The user chose an interval / ticked or cleared the logon-sound box in this run.
  bool intervalChosen = false;
  bool logonSoundChosen = false;
  // Why the settings file that is there could not be read at start-up (None when it was read
  // or there is none): until it is, "Übernehmen" must not write the window's list over it.
  FileFault unreadSettings = FileFault::None;
  int currentThemeNumber = 0;
  // The user's Startup folder with its trailing backslash, or empty when it is not known.
  std::string startupFolder;
  // The first selected row is a theme pack, not a ".theme" file.
  bool notThemeFile = false;
  // The folder of the files added last ("Hinzufügen" starts there next time), or empty.
  std::string lastAddFolder;
  // Theme paths and wallpaper texts of a UTF-8 settings file that hold characters Windows-1252
  // lacks: shown with "?" in their place, and saved again as the file stored them. The shown
  // text leads to the stored one; an empty stored text means two different ones are shown
  // alike, and which is which cannot be told.
  std::map<std::string, std::string> storedTexts;
};

// DeleteKey: the Delete key pressed in the theme list.
enum class EventType { Other, Change, DoubleClick, DeleteKey };

// One message for the program's windows. `source` is the control it comes from (kNoControl for
// painting, mouse movement, the close request and everything else).
struct Event {
  int source = kNoControl;
  EventType type = EventType::Other;
  bool closeRequest = false;
  // Made with the mouse rather than the keyboard.
  bool byMouse = false;
};

enum class LoopStep { Continue, Leave };

// Builds the main window and brings it into its initial state. False when it cannot be created.
bool OpenMainWindow(MainWindow& window, SettingsServices& services);

class SettingsProgram {
 public:
  SettingsProgram(MainWindow& window, SettingsServices& services);

  // Everything between the version test and the command loop; the window is shown at its end,
  // complete. False when there is no main window: the program then ends, since no event could
  // ever reach it.
  bool Start();
  LoopStep HandleEvent(const Event& event);
  // After the loop: releases the preview image and closes the window.
  void End();

  const SettingsProgramState& State() const { return state_; }
  SettingsProgramState& State() { return state_; }

 private:
  void RefreshSelection(const Event& event, int& source);
  void Add();
  std::string AddStartFolder();
  void Remove();
  void ChangeInterval(bool byMouse);
  // True when everything was done and the program may end.
  bool Apply();
  // Whether "Übernehmen" may write the settings file now, for a file unread at start-up.
  bool SettingsFileMayBeReplaced();
  std::string SettingsFilePath() const;
  void Deactivate();
  void EditExtraWallpapers();
  bool ConfirmClose();
  std::string AutostartLink() const;
  void ReportShortcutFailure(const char* text);

  MainWindow& window_;
  SettingsServices& services_;
  SettingsProgramState state_;
};

// The open-file dialog's start folder for the path of row `rowText`: its folder part without the
// last backslash, except that a drive root keeps it ("C:" alone would mean the drive's current
// folder). Empty when the row has no folder part.
std::string AddDialogFolder(const std::string& rowText);

// What "Übernehmen" tells the user when the settings file at `path` could not be written.
std::string SaveFailureMessage(const std::string& path, FileFault fault);

// The message at start-up when the settings file at `path` is there but could not be read.
std::string UnreadSettingsMessage(const std::string& path, FileFault fault);
// The question before "Übernehmen" writes over a settings file that still cannot be read.
std::string ReplaceUnreadQuestion(const std::string& path, FileFault fault);

// What "Übernehmen" does about the file that the program found at start-up; `atStart` is why
// it could not be read then (None: read, or there was none), `now` what a new read finds.
enum class SaveStep {
  Write,           // replace it with what the window holds
  MergeFirst,      // it has been read now: show its themes with the window's before writing
  AskFirst,        // still unread: write over it only when the user says so
};
SaveStep StepBeforeSave(FileFault atStart, FileFault now);
// Whether the settings file must be read again before "Übernehmen" writes it.
inline bool MustReadBeforeSave(FileFault atStart) { return atStart != FileFault::None && atStart != FileFault::NotFound; }

// The question before a save that would write the `entries` with "?" for a character.
std::string QuestionMarksMessage(const std::vector<std::string>& entries);

// The message after "Hinzufügen" when `count` chosen names could not be added; with
// `forFolder`, because the name of their folder cannot be held.
std::string NamesLeftOutMessage(int count, bool forFolder = false);

// The autostart shortcut's fields for a launcher beside the settings program.
ShortcutFields AutostartShortcut(const std::string& programFolder, const std::string& startupFolder);

}  // namespace vistrel
