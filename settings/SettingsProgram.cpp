#include "settings/SettingsProgram.h"

#include <vector>

#include "common/Cp1252Text.h"
#include "common/OsVersion.h"
#include "common/PathText.h"
#include "common/SettingsKeys.h"
#include "common/PathRules.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTexts.h"

namespace vistrel {
namespace {

// Windows 7 and below have no logon sound to play.
constexpr int kLastOsWithoutLogonSound = 80;
// Room for the names of many files chosen at once.
constexpr std::uint32_t kOpenFileCapacity = 512000;
constexpr int kPauseAfterApply = 500;
// The launcher carries one icon.
constexpr int kLauncherIconIndex = 0;

// The controls that make sense only while a theme is selected (the preview button and the
// check box have rules of their own).
constexpr int kSelectionControls[] = {kRemoveButton, kIntervalLabel, kIntervalComboBox,
                                      kIntervalEndLabel, kApplyButton};

}  // namespace

bool OpenMainWindow(MainWindow& window, SettingsServices& services) {
  if (!window.Create()) return false;
  services.ShowPreview("", false);
  for (int control : kSelectionControls) window.EnableControl(control, false);
  window.EnableControl(kPreviewButton, false);
  window.EnableControl(kLogonSoundCheckBox, false);
  if (services.OsVersionCode() > kLastOsWithoutLogonSound) window.SetLogonSoundTicked(true);
  return true;
}

std::string NamesLeftOutMessage(int count, bool forFolder) {
  if (count == 1) return forFolder ? texts::kOneNameLeftOutForFolder : texts::kOneNameLeftOut;
  return std::to_string(count) + (forFolder ? texts::kNamesLeftOutForFolder : texts::kNamesLeftOut);
}

std::string QuestionMarksMessage(const std::vector<std::string>& entries) {
  std::string message = texts::kQuestionMarksAhead;
  message += "\n\n";
  for (const std::string& entry : entries) message += entry + "\n";
  return message + "\n" + texts::kSaveAnyway;
}

std::string AddDialogFolder(const std::string& rowText) {
  std::string folder = PathFolderPart(rowText);
  const bool driveRoot = folder.size() == 3 && folder[1] == ':';
  if (!folder.empty() && folder.back() == '\\' && !driveRoot) folder.pop_back();
  return folder;
}

namespace {

// Why a file could not be read or written, in the user's words.
const char* FaultReason(FileFault fault, const char* otherwise) {
  switch (fault) {
    case FileFault::ReadOnly: return texts::kSaveFailedReadOnly;
    case FileFault::InUse: return texts::kSaveFailedInUse;
    case FileFault::AccessDenied: return texts::kSaveFailedAccessDenied;
    case FileFault::DiskFull: return texts::kSaveFailedDiskFull;
    case FileFault::NotFound: return texts::kSaveFailedNotFound;
    case FileFault::Folder: return texts::kFileIsFolder;
    case FileFault::TooLarge: return texts::kFileTooLarge;
    case FileFault::ReadError: return texts::kFileReadError;
    case FileFault::None:
    case FileFault::Other: break;
  }
  return otherwise;
}

}  // namespace

std::string SaveFailureMessage(const std::string& path, FileFault fault) {
  return texts::kSaveFailed + path + "\n\n" + FaultReason(fault, texts::kSaveFailedOther);
}

std::string UnreadSettingsMessage(const std::string& path, FileFault fault) {
  return texts::kUnreadAtStart + path + "\r\n\r\n" + FaultReason(fault, texts::kFileNotRead) + "\r\n\r\n" +
         texts::kUnreadChoices;
}

std::string ReplaceUnreadQuestion(const std::string& path, FileFault fault) {
  return texts::kReplaceUnread + path + "\r\n\r\n" + FaultReason(fault, texts::kFileNotRead) + "\r\n\r\n" +
         texts::kReplaceUnreadQuestion;
}

SaveStep StepBeforeSave(FileFault atStart, FileFault now) {
  // Read at start-up (or there was none): the window holds all the file held, as ever.
  if (!MustReadBeforeSave(atStart)) return SaveStep::Write;
  // Gone meanwhile: nothing is left to lose.
  if (now == FileFault::NotFound) return SaveStep::Write;
  if (now == FileFault::None) return SaveStep::MergeFirst;
  return SaveStep::AskFirst;
}

ShortcutFields AutostartShortcut(const std::string& programFolder, const std::string& startupFolder) {
  ShortcutFields fields;
  fields.target = programFolder + texts::kLauncherExe;
  fields.link = startupFolder + texts::kAutostartLink;
  fields.description = texts::kShortcutDescription;
  fields.workingFolder = PathFolderPart(fields.target);
  fields.showCommand = 1;
  fields.hotkey = 0;
  fields.iconFile = fields.target;
  fields.iconIndex = kLauncherIconIndex;
  return fields;
}

SettingsProgram::SettingsProgram(MainWindow& window, SettingsServices& services)
    : window_(window), services_(services) {}

bool SettingsProgram::Start() {
  state_.settingsDirectory = services_.PrepareSettingsDirectory();
  if (!OpenMainWindow(window_, services_)) return false;
  // A file that is there but cannot be read is never taken for an empty one: the user hears
  // why, and may have it read again (a program that held it has let go) or go on without it.
  for (;;) {
    const FileFault fault = services_.LoadSettings(state_, window_);
    if (!MustReadBeforeSave(fault)) break;
    const SettingsServices::Retry choice =
        services_.AskRetry(texts::kUnreadCaption, UnreadSettingsMessage(SettingsFilePath(), fault));
    if (choice == SettingsServices::Retry::TryAgain) continue;
    if (choice == SettingsServices::Retry::Cancel) {
      window_.Close();
      return false;
    }
    state_.unreadSettings = fault;
    break;
  }
  window_.SelectRow(state_.currentThemeNumber);
  window_.FocusControl(kThemeList);

  state_.startupFolder = services_.GetSpecialFolderPath(kStartupFolderId);
  if (!state_.startupFolder.empty() && state_.startupFolder.back() != '\\') {
    state_.startupFolder += '\\';
  }
  // A link of any size counts; without a known Startup folder there is nothing to remove.
  if (state_.startupFolder.empty() || !services_.FileSize(AutostartLink())) {
    window_.EnableControl(kDeactivateButton, false);
  }
  window_.Show();
  return true;
}

LoopStep SettingsProgram::HandleEvent(const Event& event) {
  int source = event.source;
  if (source == kThemeList || state_.refreshPending) {
    state_.refreshPending = false;
    RefreshSelection(event, source);
  }

  switch (source) {
    case kAddButton:
      Add();
      break;
    case kRemoveButton:
      if (window_.FirstSelectedRow() != kNoRow) Remove();
      break;
    case kIntervalComboBox:
      if (event.type == EventType::Change) ChangeInterval(event.byMouse);
      break;
    case kApplyButton:
      // The button is disabled without a selection; a stray click must not store row -1.
      if (window_.FirstSelectedRow() != kNoRow && Apply()) return LoopStep::Leave;
      break;
    case kDeactivateButton:
      Deactivate();
      break;
    case kPreviewButton:
      EditExtraWallpapers();
      break;
    case kLogonSoundCheckBox:
      state_.modified = true;
      state_.logonSoundChosen = true;
      // Space ticks the box again and again: the keyboard's focus stays where it was.
      if (event.byMouse) window_.FocusControl(kThemeList);
      break;
    default:
      break;
  }

  if (event.closeRequest && ConfirmClose()) return LoopStep::Leave;
  return LoopStep::Continue;
}

void SettingsProgram::End() {
  services_.ReleasePreview();
  window_.Close();
}

void SettingsProgram::RefreshSelection(const Event& event, int& source) {
  const int row = window_.FirstSelectedRow();
  if (row == kNoRow) {
    for (int control : kSelectionControls) window_.EnableControl(control, false);
    window_.EnableControl(kPreviewButton, false);
    window_.EnableControl(kLogonSoundCheckBox, false);
    window_.SetStatusText(kStatusStyleNameField, "");
    services_.ShowPreview("", false);
    return;
  }

  const std::string path = window_.RowText(row);
  // A text that is no path shows no preview, no style and no wallpaper dialog.
  const bool nameable = IsPathText(path);
  state_.notThemeFile = !nameable || KindOfThemeFile(path) != ThemeFileKind::Theme;
  // Rows beyond the slot table have no extra wallpapers, so the dialog is not offered there.
  window_.EnableControl(kPreviewButton, !state_.notThemeFile && HasWallpaperSlot(row));
  for (int control : kSelectionControls) window_.EnableControl(control, true);
  if (services_.OsVersionCode() > kLastOsWithoutLogonSound) {
    window_.EnableControl(kLogonSoundCheckBox, true);
  }
  window_.SetStatusText(kStatusStyleNameField, services_.ReadVisualStyleName(path));
  services_.ShowPreview(nameable ? services_.ExpandEnvironmentText(path) : std::string(), state_.notThemeFile);
  if (event.type == EventType::DoubleClick) source = kApplyButton;
  // Delete is "Entfernen" from the keyboard, with the same question; the button is enabled
  // exactly when a row is selected, which is the case here.
  if (event.type == EventType::DeleteKey) source = kRemoveButton;
}

// Where Windows keeps themes, the user's own first; a folder that does not exist (Windows XP
// has neither) is passed over.
constexpr const char* kThemeFolders[] = {"%LOCALAPPDATA%\\Microsoft\\Windows\\Themes",
                                         "%WINDIR%\\Resources\\Themes"};

// The last folder used that still exists: that of the files added last in this run, else that
// of the selected (or the last) row; failing both, where Windows keeps themes, rather than the
// program's own folder, which holds none.
std::string SettingsProgram::AddStartFolder() {
  // A folder since removed or renamed (or a drive no longer there) would make the dialog open
  // the process's own folder instead.
  const auto existing = [this](const std::string& path) {
    std::string folder = AddDialogFolder(path);
    return !folder.empty() && services_.FolderExists(folder) ? folder : std::string();
  };
  if (!state_.lastAddFolder.empty()) {
    if (std::string folder = existing(state_.lastAddFolder); !folder.empty()) return folder;
  }
  int row = window_.FirstSelectedRow();
  if (row == kNoRow) row = window_.RowCount() - 1;
  if (row >= 0) {
    if (std::string folder = existing(window_.RowText(row)); !folder.empty()) return folder;
  }
  for (const char* themes : kThemeFolders) {
    std::string folder = services_.ExpandEnvironmentText(themes);
    if (folder.find('%') == std::string::npos && services_.FolderExists(folder)) return folder;
  }
  return {};
}

void SettingsProgram::Add() {
  OpenFileRequest request;
  request.title = texts::kAddDialogTitle;
  request.initialFolder = AddStartFolder();
  request.filter = texts::kAddDialogFilter;
  request.capacity = kOpenFileCapacity;

  const ChosenFiles chosen = services_.ChooseFiles(request);
  std::vector<std::string> accepted;
  for (const std::string& path : chosen.paths) {
    const auto size = services_.FileSize(path);
    if (size && *size > 0) accepted.push_back(path);
  }
  if (!accepted.empty()) {
    const int firstAdded = window_.RowCount();
    window_.AppendRows(accepted);
    state_.modified = true;
    state_.lastAddFolder = PathFolderPart(accepted.front());
    // The new theme is ready at once: its preview, its style, "Übernehmen".
    window_.SelectRow(firstAdded);
    state_.refreshPending = true;
  }
  // A name the settings file cannot hold exactly would name another file or none; the user
  // learns why those files are missing from the list.
  // Files whose folder is the cause are told so: renaming them would not help.
  if (const int fileCause = chosen.leftOut - chosen.folderLeftOut; fileCause > 0) {
    services_.Inform(texts::kAddDialogTitle, NamesLeftOutMessage(fileCause));
  }
  if (chosen.folderLeftOut > 0) {
    services_.Inform(texts::kAddDialogTitle, NamesLeftOutMessage(chosen.folderLeftOut, true));
  }
  window_.FocusControl(kThemeList);
}

void SettingsProgram::Remove() {
  if (services_.Ask(texts::kQuestionCaption, texts::kRemoveQuestion)) {
    const std::vector<int> selected = window_.SelectedRows();
    window_.RemoveRows(selected);
    // From the highest row down, so that the numbers of the rows still to be visited hold.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
      RemoveWallpaperSlot(state_.wallpaperSlots, *row);
      // The row that now sits in the last slot, if any, came from beyond the table and has no
      // extra wallpapers; left alone, it would inherit the list of the theme just removed.
      if (HasWallpaperSlot(*row)) state_.wallpaperSlots.SetSlot(kLastWallpaperSlot, "");
      state_.refreshPending = true;
      state_.modified = true;
    }
  }
  window_.FocusControl(kThemeList);
}

void SettingsProgram::ChangeInterval(bool byMouse) {
  state_.intervalChosen = true;
  if (window_.IntervalSelection() != state_.loadedInterval) state_.modified = true;
  // The arrow keys go on through the intervals; only a choice with the mouse, which closes the
  // drop-down, hands the focus back to the list.
  if (byMouse) window_.FocusControl(kThemeList);
}

bool SettingsProgram::SettingsFileMayBeReplaced() {
  if (!MustReadBeforeSave(state_.unreadSettings)) return true;
  const FileFault now = services_.MergeStoredSettings(state_, window_);
  switch (StepBeforeSave(state_.unreadSettings, now)) {
    case SaveStep::Write:
      state_.unreadSettings = FileFault::None;
      return true;
    case SaveStep::MergeFirst:
      // The merged list is shown before it is stored: the user sees what "Übernehmen" will write.
      state_.unreadSettings = FileFault::None;
      state_.modified = true;
      state_.refreshPending = true;
      services_.Inform(texts::kMergedCaption, texts::kMergedStored);
      return false;
    case SaveStep::AskFirst:
      if (!services_.AskNoByDefault(texts::kUnreadCaption, ReplaceUnreadQuestion(SettingsFilePath(), now))) {
        return false;
      }
      state_.unreadSettings = FileFault::None;
      return true;
  }
  return false;
}

bool SettingsProgram::Apply() {
  if (!SettingsFileMayBeReplaced()) {
    window_.FocusControl(kThemeList);
    return false;
  }
  state_.currentThemeNumber = window_.FirstSelectedRow();
  // Nothing is stored with "?" in place of a character without the user's word.
  if (const std::vector<std::string> marked = TextsSavedWithQuestionMarks(state_, window_); !marked.empty()) {
    if (!services_.Ask(texts::kQuestionCaption, QuestionMarksMessage(marked))) {
      window_.FocusControl(kThemeList);
      return false;
    }
  }
  if (const FileFault fault = services_.SaveSettings(state_, window_); fault != FileFault::None) {
    // Nothing is applied or linked, and the window stays with every change in it: the user
    // can make room, close the other program or pick another folder, and press again.
    services_.Inform(texts::kSaveFailedCaption, SaveFailureMessage(SettingsFilePath(), fault));
    window_.FocusControl(kThemeList);
    return false;
  }
  // Saved: closing after a failed link below has nothing left to lose.
  state_.modified = false;
  services_.ApplyTheme(window_.RowText(state_.currentThemeNumber));
  // Without a known Startup folder there is nowhere to put the shortcut. Without the shortcut
  // the rotation never starts: the user hears of it and keeps the window to try again.
  if (!state_.startupFolder.empty() &&
      !services_.CreateShortcut(AutostartShortcut(services_.ProgramFolder(), state_.startupFolder))) {
    ReportShortcutFailure(texts::kShortcutNotWritten);
    return false;
  }
  window_.Close();
  services_.Sleep(kPauseAfterApply);
  return true;
}

void SettingsProgram::Deactivate() {
  if (services_.Ask(texts::kQuestionCaption, texts::kDeactivateQuestion)) {
    if (!state_.startupFolder.empty() && !services_.RemoveFile(AutostartLink())) {
      // The link still starts the launcher at every sign-in: the button stays for another try.
      ReportShortcutFailure(texts::kShortcutNotRemoved);
      return;
    }
    window_.EnableControl(kDeactivateButton, false);
  }
  window_.FocusControl(kThemeList);
}

void SettingsProgram::ReportShortcutFailure(const char* text) {
  std::string folder = state_.startupFolder;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  services_.Inform(texts::kErrorCaption, text + folder);
  window_.FocusControl(kThemeList);
}

void SettingsProgram::EditExtraWallpapers() {
  const int row = window_.FirstSelectedRow();
  if (!HasWallpaperSlot(row) || !IsPathText(window_.RowText(row))) return;
  if (services_.EditWallpapers(window_.RowText(row), row, state_)) state_.modified = true;
}

bool SettingsProgram::ConfirmClose() {
  if (!state_.modified) return true;
  if (services_.Ask(texts::kCloseCaption, texts::kCloseQuestion)) return true;
  window_.FocusControl(kThemeList);
  return false;
}

std::string SettingsProgram::SettingsFilePath() const { return state_.settingsDirectory + settings::kFileName; }

std::string SettingsProgram::AutostartLink() const {
  return state_.startupFolder + texts::kAutostartLink;
}

}  // namespace vistrel
