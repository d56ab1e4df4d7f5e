/*
 * Records what the settings program does to its main window and to its services, so that tests can
 * check it afterwards. Both classes append to one log vector owned by the caller, in call order,
 * which lets a test compare the exact sequence of questions, saves, applies, closes and pauses.
 * The log must outlive both objects. FakeMainWindow keeps controls, rows, selection and status
 * texts in public fields that a test sets before an event and reads after it. FakeServices answers
 * questions from queues and reports files and folders from maps. When settingsFiles is set,
 * loading, merging and saving go to the real functions over that storage.
 */
#pragma once
// Recording stand-ins for the settings program's main window and services.
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeFileStorage.h"
#include "settings/MainWindow.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsProgram.h"
#include "settings/SettingsServices.h"

namespace vistrel::testing {

// Behaves like the list view and the other controls: selection moves with removed rows, an
// interval outside the items selects none.
class FakeMainWindow : public MainWindow {
 public:
  explicit FakeMainWindow(std::vector<std::string>& log) : log_(log) {}

  // When set, Create returns false and changes no other field, so no control is enabled and
  // interval stays -1.
  bool createFails = false;
  bool created = false;
  bool shown = false;
  bool closed = false;
  // Maps a control id to its enabled state. An id that was never written is absent, and a test
  // reading it through operator[] gets false.
  std::map<int, bool> enabled;
  int focus = kNoControl;
  // Stays -1 until Create sets it to 0. It also becomes -1 after SelectInterval is given an index
  // outside 0..7.
  int interval = -1;
  bool ticked = false;
  std::vector<std::string> rows;
  // Row indices kept sorted by std::set, so FirstSelectedRow returns the lowest: a selection of
  // {3, 1} gives 1.
  std::set<int> selected;
  std::map<int, std::string> status;

  bool Create() override {
    if (createFails) return false;
    created = true;
    // Turns on every integer id from kAddButton through kLogonSoundCheckBox. The program's own
    // start-up then turns off those that need a selection.
    for (int control = kAddButton; control <= kLogonSoundCheckBox; ++control) enabled[control] = true;
    interval = 0;
    return true;
  }
  // Show and Close are logged so tests can check where they fall among saves, applies and pauses.
  void Show() override {
    shown = true;
    log_.push_back("Show");
  }
  void Close() override {
    closed = true;
    log_.push_back("Close");
  }
  void EnableControl(int control, bool on) override { enabled[control] = on; }
  void FocusControl(int control) override { focus = control; }
  int IntervalSelection() const override { return interval; }
  void SelectInterval(int index) override { interval = index >= 0 && index < 8 ? index : -1; }
  bool IsLogonSoundTicked() const override { return ticked; }
  void SetLogonSoundTicked(bool on) override { ticked = on; }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string RowText(int row) const override {
    // A row outside the list gives an empty string instead of an out-of-range access.
    return row >= 0 && row < RowCount() ? rows[static_cast<std::size_t>(row)] : std::string();
  }
  void AppendRow(const std::string& text) override { rows.push_back(text); }
  // As the list view is told the new number of rows first.
  void AppendRows(std::vector<std::string> texts) override {
    // An empty list takes the new texts by move. Otherwise they are appended after the existing
    // rows in their given order.
    if (rows.empty()) {
      rows = std::move(texts);
      return;
    }
    rows.reserve(rows.size() + texts.size());
    for (std::string& text : texts) rows.push_back(std::move(text));
  }
  // Works like a list view deleting an item. The removed row leaves the selection, and each
  // selected row after it moves up by one. For example, selected {1, 3, 4} with row 3 removed
  // becomes {1, 3}.
  void RemoveRow(int row) override {
    rows.erase(rows.begin() + row);
    std::set<int> moved;
    for (int s : selected) {
      if (s != row) moved.insert(s > row ? s - 1 : s);
    }
    selected = moved;
  }
  bool IsRowSelected(int row) const override { return selected.count(row) != 0; }
  int FirstSelectedRow() const override { return selected.empty() ? kNoRow : *selected.begin(); }
  // Replaces the whole selection. An index outside the rows leaves nothing selected, as happens at
  // start-up with a stored theme number past the list.
  void SelectRow(int row) override {
    selected.clear();
    if (row >= 0 && row < RowCount()) selected.insert(row);
  }
  void SetStatusText(int field, const std::string& text) override { status[field] = text; }

  // Keeps only ids whose value is true, so a test can compare the enabled controls with one
  // equality.
  std::set<int> EnabledControls() const {
    std::set<int> on;
    for (const auto& [control, isOn] : enabled) {
      if (isOn) on.insert(control);
    }
    return on;
  }

 private:
  std::vector<std::string>& log_;
};

// One dialog as caption and text. The defaulted == lets tests compare recorded vectors as a whole.
struct Question {
  std::string caption;
  std::string text;
  bool operator==(const Question&) const = default;
};

// The two arguments of one ShowPreview call.
struct PreviewCall {
  std::string path;
  bool themePack;
  bool operator==(const PreviewCall&) const = default;
};

// Answers come from public fields set by the test, and each call is recorded in a vector or in the
// shared log.
class FakeServices : public SettingsServices {
 public:
  explicit FakeServices(std::vector<std::string>& log) : log_(log) {}

  int osVersionCode = 110;
  // The program joins file names directly onto this folder, for example giving
  // C:\Programs\Vistrel\Vistrel_Launch.exe.
  std::string programFolder = "C:\\Programs\\Vistrel\\";
  std::string startupFolder = "C:\\Startup\\";
  // Answers of the questions in turn; a question without an answer counts as No.
  std::deque<bool> answers;
  std::vector<Question> questions;
  std::vector<std::string> chosenFiles;
  // The number of picked names that ChooseFiles reports as dropped. chosenFilesFolderLeftOut
  // counts the part of them dropped for their folder's name. For example, 3 and 2 lead the program
  // to report 1 file and 2 folders.
  int chosenFilesLeftOut = 0;
  int chosenFilesFolderLeftOut = 0;  // of those
  std::vector<Question> messages;
  std::vector<OpenFileRequest> fileRequests;
  std::map<std::string, std::uint64_t> files;  // path -> size; folders and missing files absent
  std::set<std::string> folders;
  // The environment variables that ExpandEnvironmentText knows.
  std::map<std::string, std::string> environment = {{"SystemRoot", "C:\\Windows"}};
  // Paths passed to a successful RemoveFile, in order.
  std::vector<std::string> deleted;
  // A link that cannot be written / removed (a read-only folder, a file in its place).
  bool shortcutFails = false;
  bool removeFails = false;
  std::vector<PreviewCall> previews;
  std::vector<ShortcutFields> shortcuts;
  std::vector<std::string> visualStyleReads;
  bool wallpaperDialogConfirms = false;
  std::vector<std::pair<std::string, int>> wallpaperDialogs;
  // What LoadSettings finds in the settings file.
  std::vector<std::string> storedRows;
  std::map<std::string, std::string> storedTexts;
  int storedThemeNumber = 0;
  // What SaveSettings reports.
  FileFault saveFault = FileFault::None;
  // When set, the settings file really is read, merged and written, in this storage (with
  // day 13 as today), and the fields above play no part.
  FakeFileStorage* settingsFiles = nullptr;
  // Answers to AskRetry in turn; without one, Cancel.
  std::deque<Retry> retryAnswers;

  int OsVersionCode() override { return osVersionCode; }
  std::string ProgramFolder() override { return programFolder; }
  // The question is recorded before the queue is checked, so it appears in questions and the log
  // even when the empty queue makes the answer No.
  bool Ask(const std::string& caption, const std::string& text) override {
    questions.push_back({caption, text});
    log_.push_back("Ask " + caption);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // Shares the answers queue with Ask, so the test's answers are used by whichever kind of
  // question comes next.
  bool AskNoByDefault(const std::string& caption, const std::string& text) override {
    log_.push_back("AskNoByDefault " + caption);
    questions.push_back({caption, text});
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Inform(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
    log_.push_back("Inform " + caption);
  }
  // Recorded in messages, not questions, and logged under its own name.
  Retry AskRetry(const std::string& caption, const std::string& text) override {
    log_.push_back("AskRetry " + caption);
    messages.push_back({caption, text});
    if (retryAnswers.empty()) return Retry::Cancel;
    const Retry answer = retryAnswers.front();
    retryAnswers.pop_front();
    return answer;
  }
  // Returns the same configured list on every call. Tests clear chosenFiles so that later dialogs
  // return nothing.
  ChosenFiles ChooseFiles(const OpenFileRequest& request) override {
    fileRequests.push_back(request);
    return {chosenFiles, chosenFilesLeftOut, chosenFilesFolderLeftOut};
  }
  // A path absent from files gives nullopt, which covers missing files and folders alike. A size
  // of 0 is still returned as a value.
  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool FolderExists(const std::string& path) override { return folders.count(path) != 0; }
  // On failure nothing is recorded and the entry stays in files, so a later FileSize still finds
  // the link.
  bool RemoveFile(const std::string& path) override {
    if (removeFails) return false;
    deleted.push_back(path);
    files.erase(path);
    return true;
  }
  // Logged instead of waited for, so tests run without delay and can still see the pause that
  // follows Close.
  void Sleep(int milliseconds) override { log_.push_back("Sleep " + std::to_string(milliseconds)); }
  std::string PrepareSettingsDirectory() override { return "C:\\AppData\\Vistrel\\"; }
  // With settingsFiles set, the real loader reads that storage. Otherwise the stored rows are
  // appended to the window and the stored texts and theme number are copied into the state, and
  // the call always succeeds.
  FileFault LoadSettings(SettingsProgramState& state, MainWindow& window) override {
    log_.push_back("LoadSettings");
    if (settingsFiles) return ::vistrel::LoadSettings(*settingsFiles, state, window);
    for (const std::string& row : storedRows) window.AppendRow(row);
    state.storedTexts = storedTexts;
    state.currentThemeNumber = storedThemeNumber;
    return FileFault::None;
  }
  FileFault MergeStoredSettings(SettingsProgramState& state, MainWindow& window) override {
    log_.push_back("MergeStoredSettings");
    return settingsFiles ? ::vistrel::MergeStoredSettings(*settingsFiles, state, window) : FileFault::None;
  }
  FileFault SaveSettings(const SettingsProgramState& state, MainWindow& window) override {
    // The theme number goes into the log, so tests see which row was stored before ApplyTheme
    // runs.
    log_.push_back("SaveSettings " + std::to_string(state.currentThemeNumber));
    if (settingsFiles) return ::vistrel::SaveSettings(*settingsFiles, state, window, 13);
    return saveFault;
  }
  // Replaces only the first occurrence of each known %name%, with names taken in map order, and
  // leaves unknown names as typed. For example, %SystemRoot%\a.THEME becomes C:\Windows\a.THEME.
  std::string ExpandEnvironmentText(const std::string& text) override {
    std::string expanded = text;
    for (const auto& [name, value] : environment) {
      const std::string reference = "%" + name + "%";
      if (const auto at = expanded.find(reference); at != std::string::npos) {
        expanded.replace(at, reference.size(), value);
      }
    }
    return expanded;
  }
  void ApplyTheme(const std::string& themePath) override { log_.push_back("ApplyTheme " + themePath); }
  // The result is built from the path, so a test can tell which theme's style was read.
  std::string ReadVisualStyleName(const std::string& themePath) override {
    visualStyleReads.push_back(themePath);
    return "Style of " + themePath;
  }
  void ShowPreview(const std::string& themePath, bool themePack) override {
    previews.push_back({themePath, themePack});
  }
  void ReleasePreview() override { log_.push_back("ReleasePreview"); }
  // Records the path and row as given; the state is not touched. The return value decides whether
  // the program counts the dialog as a change.
  bool EditWallpapers(const std::string& themePath, int row, SettingsProgramState&) override {
    wallpaperDialogs.emplace_back(themePath, row);
    return wallpaperDialogConfirms;
  }
  // Only the startup folder id is known; any other id gives an empty path.
  std::string GetSpecialFolderPath(int folderId) override {
    return folderId == kStartupFolderId ? startupFolder : std::string();
  }
  // Logged before shortcutFails is checked, so a failed attempt still shows in the sequence.
  bool CreateShortcut(const ShortcutFields& fields) override {
    log_.push_back("CreateShortcut");
    if (shortcutFails) return false;
    shortcuts.push_back(fields);
    return true;
  }

 private:
  std::vector<std::string>& log_;
};

}  // namespace vistrel::testing
