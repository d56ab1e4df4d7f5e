#pragma once
// The wallpaper dialog's decisions: which folder it opens on, which files it lists and ticks,
// how the ticks become a theme's wallpaper list text, and what each control does. The dialog's
// window and the system it asks (theme file, folder listing, folder choice, the main window)
// are interfaces: WallpaperDialog_win.cpp implements them on Win32, the native tests fake them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/WallpaperSlots.h"

namespace vistrel {

// One entry of a folder listing, as the file system returned it.
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};

// A row of the dialog's list: the file's base name and its extension in upper case.
struct WallpaperRow {
  std::string name;
  std::string type;
  bool operator==(const WallpaperRow&) const = default;
};

// What the dialog asks of the system, apart from its own window.
//
// The theme file and the folder may lie on a share that answers late or never, so the dialog
// only starts their reads: the answers come later, on the dialog's own thread, through
// WallpaperDialog::ThemeWallpaperRead and WallpaperDialog::FolderListed. An answer may also
// come at once, from within the call that started the read.
class WallpaperDialogSystem {
 public:
  virtual ~WallpaperDialogSystem() = default;

  // Starts reading the wallpaper that the theme file names, references expanded (the empty
  // text when it names none or cannot be read).
  virtual void StartThemeWallpaperRead(const std::string& themePath) = 0;
  // The value of "ProgramFiles" with its references expanded; empty when it is not set.
  virtual std::string ProgramFilesFolder() = 0;
  virtual int OsVersionCode() = 0;
  // Starts listing `folder` (which ends in a separator): its entries in the order the file
  // system gives them, none when it does not exist or cannot be listed. `listing` comes back
  // with the answer.
  virtual void StartFolderListing(int listing, const std::string& folder) = 0;
  // The folder-choice dialog, starting at `start`. The chosen folder with a trailing
  // backslash, or the empty text when it was cancelled or the choice has no file-system path.
  virtual std::string ChooseFolder(const std::string& start) = 0;
  virtual void Beep() = 0;
  // The main window takes no input while the dialog is open, and gets the focus back after.
  virtual void EnableMainWindow(bool enabled) = 0;
  virtual void FocusThemeList() = 0;
};

// The dialog's window as its logic sees it.
class WallpaperDialogWindow {
 public:
  virtual ~WallpaperDialogWindow() = default;

  // Builds the window with all its controls, still hidden. False when it cannot be created.
  virtual bool Create() = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  // The drop-down list: its first entry shows `folder` and is selected.
  virtual void ShowFolder(const std::string& folder) = 0;
  // Index of the drop-down list's selected entry (1 is "<Verzeichniss wechseln>").
  virtual int FolderListSelection() const = 0;

  virtual void ClearRows() = 0;
  // Appends a row, unticked; the standard row is drawn in grey.
  virtual void AppendRow(const WallpaperRow& row, bool standard) = 0;
  // Appends file rows at once: the Win32 list lays itself out anew after each row it is
  // given singly.
  virtual void AppendRows(const std::vector<WallpaperRow>& rows) {
    for (const WallpaperRow& row : rows) AppendRow(row, false);
  }
  // Around many changes of rows and ticks: the list is drawn once, at the end.
  virtual void BeginRowChanges() {}
  virtual void EndRowChanges() {}
  virtual int RowCount() const = 0;
  virtual bool IsRowTicked(int row) const = 0;
  virtual void SetRowTicked(int row, bool ticked) = 0;
  // The selected row (at most one), or -1.
  virtual int SelectedRow() const = 0;
  virtual void DeselectRow(int row) = 0;

  virtual bool IsSelectAllTicked() const = 0;
  virtual void SetSelectAllTicked(bool ticked) = 0;

  // "OK" takes clicks only while the list shows the current folder's files.
  virtual void EnableOk(bool enabled) = 0;
};

// What happened in the dialog, by the control it came from.
enum class WallpaperDialogEvent {
  ListView,   // a click, double or right click, or a change of a selection or a tick
  SelectAll,  // "Alle Auswählen/Abwählen" clicked
  FolderList, // the drop-down list's selection changed
  Ok,
  Cancel,     // "Abbrechen", the close box, the system menu, Alt+F4
};

inline constexpr char kNoThemeWallpaper[] = "<Kein Bild>!";

// Row 0: the theme wallpaper, which the theme sets itself and which is never stored.
WallpaperRow StandardRow(const std::string& themeWallpaper);
// The rows for a folder listing: files whose extension in upper case is BMP, JPG or JPEG (and
// PNG when `offerPng`), in the listing's order, without folders, without the theme wallpaper
// itself. (Names without an exact Windows-1252 form never reach the listing.)
std::vector<WallpaperRow> FileRows(const std::string& folder, const std::vector<FolderEntry>& entries,
                                   const std::string& themeWallpaper, bool offerPng = false);

// Windows sets PNG files as the desktop wallpaper from Windows 7 on.
inline constexpr int kFirstOsWithPngWallpapers = 80;
// The full path of a row's file as the wallpaper list text holds it.
std::string RowPath(const std::string& folder, const WallpaperRow& row);
// The wallpaper list text of the ticked rows: each path followed by "*", then position 0;
// the empty text when no row is ticked. `ticked[i]` belongs to rows[i].
std::string WallpaperListText(const std::string& folder, const std::vector<WallpaperRow>& rows,
                              const std::vector<bool>& ticked);
// Tells which row paths a stored wallpaper list text holds anywhere, without regard to case:
// the plain substring test, in time linear in the text and the rows rather than their
// product. `folder` is the folder that every path asked about begins with.
class StoredListTest {
 public:
  StoredListTest(const std::string& stored, const std::string& folder);
  bool Holds(const std::string& path) const;

 private:
  std::string stored_;  // both lower case
  std::string folder_;
  // Where the folder occurs in the text: what follows each occurrence up to the next
  // separator or "*". A path of the folder whose rest has none of those lies in the text
  // exactly when its rest begins one of these.
  std::vector<std::string_view> rests_;
  bool indexed_ = false;
};

// Where the folder-choice dialog starts: the folder without its trailing backslash, except for
// a drive root ("C:" alone would mean the drive's current folder).
std::string FolderChoiceStart(const std::string& folder);

// One run of the dialog for the theme at `themePosition`, from opening to closing. The caller
// feeds it the window's events until Ended().
class WallpaperDialog {
 public:
  WallpaperDialog(WallpaperDialogWindow& window, WallpaperDialogSystem& system, WallpaperSlotTable& slots,
                  std::string themePath, int themePosition);

  // Builds and shows the dialog, disables the main window and starts the reads that fill it.
  // False when there is no dialog: the theme has no slot in the table, or the window cannot be
  // created. Nothing has changed then and the main window stays enabled.
  bool Open();
  void HandleEvent(WallpaperDialogEvent event);
  // The answers to the reads the dialog started. The list fills once it has both; a listing
  // that is not the newest (the folder was changed meanwhile) is dropped, and so is anything
  // that comes after the dialog has ended.
  void ThemeWallpaperRead(const std::string& wallpaper);
  void FolderListed(int listing, std::vector<FolderEntry> entries);
  // Whether the list still waits for the theme file or the folder.
  bool Waiting() const { return waiting_; }
  bool Ended() const { return ended_; }
  // Enables the main window, destroys the dialog and gives the focus back to the theme list.
  void Close();
  // 1 when ended with "OK" (the slot was replaced), otherwise 0.
  int Result() const { return result_; }

  const std::string& Folder() const { return folder_; }

 private:
  std::string StartFolder();
  void StartListing();
  void ShowRows();
  void PreTick();
  void KeepStandardRow();
  void TickAllFiles();
  void ChangeFolder();
  void Confirm();

  WallpaperDialogWindow& window_;
  WallpaperDialogSystem& system_;
  WallpaperSlotTable& slots_;
  std::string themePath_;
  int themePosition_;

  std::string themeWallpaper_;
  std::string folder_;
  WallpaperRow standardRow_;
  // The rows' texts, row 0 being the standard row; their ticks live in the window.
  std::vector<WallpaperRow> rows_;
  bool wallpaperKnown_ = false;
  // Without a stored list the folder is the theme wallpaper's, known once the theme file answers.
  bool folderKnown_ = false;
  // The newest listing started; the list waits until its rows are shown.
  int listing_ = 0;
  bool waiting_ = true;
  // The newest listing's answer, kept while the theme wallpaper is still unknown.
  std::optional<std::vector<FolderEntry>> entries_;
  // Only the folder the dialog opened on is pre-ticked.
  bool preTick_ = false;
  bool open_ = false;
  bool ended_ = false;
  // The folder-choice dialog runs a message loop of its own and disables the dialog meanwhile;
  // commands that still arrive then (sent from outside) are ignored.
  bool choosingFolder_ = false;
  int result_ = 0;
};

}  // namespace vistrel
