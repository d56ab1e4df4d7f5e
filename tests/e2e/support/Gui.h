#pragma once
// Driving another process's windows from a test. The system carries the structures of the
// standard controls' messages (WM_GETTEXT, combo box, edit) across processes by itself: pass
// local pointers there. The common controls' messages (list view, status bar, tooltips) are
// not carried: their structures must lie in the target's memory (RemoteMemory). Clicks that
// open modal boxes must be posted. Under Wine 8, WM_GETFONT and GetClassLongPtr answer 0 for
// another process's windows.
#include <windows.h>

#include <string>
#include <vector>

#include "e2e/support/Wine.h"

namespace vistrel::e2e {

// A block of memory inside another process, freed at the end of the scope.
class RemoteMemory {
 public:
  RemoteMemory(HWND windowOfProcess, std::size_t size);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  LPARAM Address(std::size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(base_) + offset); }
  void Write(const void* data, std::size_t size, std::size_t offset = 0);
  void Read(void* data, std::size_t size, std::size_t offset = 0) const;
  std::string ReadText(std::size_t offset, std::size_t maxSize) const;
  // UTF-16 text, in Windows-1252 (a character that it lacks as the control character SUB).
  std::string ReadWideText(std::size_t offset, std::size_t maxCharacters) const;

 private:
  HANDLE process_ = nullptr;
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// The rectangle of a child window in the client coordinates of its parent.
RECT RectInParent(HWND child);
// 96-DPI table lengths at 144 DPI (150 %).
inline int AtOneAndAHalf(int value) { return MulDiv(value, 3, 2); }
// Whether `at` is the table rectangle x, y, width, height at `dpi`, each edge within a pixel.
bool IsAtScale(const RECT& at, int dpi, int x, int y, int width, int height);
// The same at 150 %.
inline bool IsAtOneAndAHalf(const RECT& at, int x, int y, int width, int height) {
  return IsAtScale(at, 144, x, y, width, height);
}

// The child windows of `parent`, in Z order (for controls: the order they were made in).
std::vector<HWND> ChildWindows(HWND parent);

// List view (report view, texts of column 0).
std::vector<std::string> ListViewRows(HWND list);
std::vector<int> ListViewSelectedRows(HWND list);
// Selects exactly `rows`, as a user's Ctrl+click would, so that the owner hears of it.
void ListViewSelect(HWND list, const std::vector<int>& rows);
std::string ListViewColumnText(HWND list, int column);
RECT ListViewRowRect(HWND list, int row);

// Status bar: the text of a field with its drawing type (SBT_POPOUT, ...), and the right edges.
struct StatusField {
  std::string text;
  int type = 0;
};
StatusField StatusBarField(HWND bar, int field);
std::vector<int> StatusBarEdges(HWND bar);

// Combo box items. (Wine 8 answers a cross-process CB_GETLBTEXT of the ANSI API in UTF-16.)
std::vector<std::string> ComboBoxItems(HWND combo);
// Chooses an item the way the user does: CB_SETCURSEL does not notify, so the owner is told.
void ComboBoxChoose(HWND combo, int index);

// The texts of a tooltip control's tools, each with the window it belongs to.
struct Tool {
  HWND window;
  std::string text;
};
std::vector<Tool> TooltipTools(HWND tooltip);

// Polls every 20 ms until `done` holds; false when it still does not after `timeout`.
bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout);
// The window with the keyboard focus in the process that owns `window`.
HWND FocusOf(HWND window);

// A click that may open a modal box: posted, so the caller is not blocked by it.
void PostClick(HWND button);
// Answers a message box with one of its buttons (IDYES, IDNO, IDOK, ...), and waits until it is
// gone.
void AnswerMessageBox(HWND box, int buttonId);
// A top-level window of the process with this title, once it is visible.
HWND WaitForTitledWindow(DWORD processId, const std::string& title, Milliseconds timeout);
// The wallpaper dialog of the process once its list shows its folder: it opens before the
// theme file and the folder have answered, and its "OK" takes clicks from when they have.
HWND WaitForListedWallpaperDialog(DWORD processId, Milliseconds timeout);

// The open-file dialog: its title, its file types, and choosing files by typing their names
// (several names each in double quotes, relative to the dialog's folder, or one full path).
std::vector<std::string> OpenFileDialogTypes(HWND dialog);
void OpenFileDialogChoose(HWND dialog, const std::string& names);
// The same with names that Windows-1252 cannot express.
void OpenFileDialogChoose(HWND dialog, const std::wstring& names);
// The folder the dialog shows.
std::string OpenFileDialogFolder(HWND dialog);
void OpenFileDialogCancel(HWND dialog);

// A click with the mouse at a point in the window's client area, as queued input: unlike a
// BM_CLICK, the program sees it as the mouse's.
void PostLeftClick(HWND window, POINT at);

// List views with check boxes: the texts of one column (0: the rows themselves), the ticks,
// and mouse clicks as the user makes them, on a row's check box or on its text.
std::vector<std::string> ListViewColumnTexts(HWND list, int column);
std::vector<bool> ListViewTicks(HWND list);
void ListViewClickCheckBox(HWND list, int row);
void ListViewClickRow(HWND list, int row);

// The folder-choice dialog (SHBrowseForFolder): the texts of its static controls, the name of
// the folder selected in its tree, and choosing the folder `name` beside the selected one by a
// click in the tree and "OK" (false when there is none of that name). Wine's dialog takes its
// folder from the tree only: neither a path typed into its edit box nor BFFM_SETSELECTION sent
// from another process moves it.
std::vector<std::string> FolderDialogTexts(HWND dialog);
std::string FolderDialogSelection(HWND dialog);
bool FolderDialogChooseBeside(HWND dialog, const std::string& name);

}  // namespace vistrel::e2e
