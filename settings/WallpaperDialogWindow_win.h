#pragma once
// The wallpaper dialog's window on Win32: the layout table, the rows of its list view, and the
// translation of window messages into the dialog's events.
#include <windows.h>

#include <functional>

#include "settings/WallpaperDialog.h"
#include "settings/WindowClasses_win.h"

namespace vistrel {

// Win32 control ids of the dialog. None is 1 or 2: IsDialogMessage sends those for Enter and
// Escape, which mean "OK" and "Abbrechen" wherever the focus is.
enum WallpaperDialogControlId : int {
  kWallpaperPanelId = 201,
  kWallpaperFolderListId = 202,
  kWallpaperFileListId = 203,
  kWallpaperSelectAllId = 204,
  kWallpaperOkId = 205,
  kWallpaperCancelId = 206,
};

class WallpaperDialogWindowWin final : public WallpaperDialogWindow {
 public:
  using EventSink = std::function<void(WallpaperDialogEvent)>;
  // Posted to the window when a read started beside it has answered.
  static constexpr UINT kReadAnswered = WM_APP + 3;

  WallpaperDialogWindowWin(HINSTANCE instance, HWND owner, EventSink sink);
  ~WallpaperDialogWindowWin() override;
  WallpaperDialogWindowWin(const WallpaperDialogWindowWin&) = delete;
  WallpaperDialogWindowWin& operator=(const WallpaperDialogWindowWin&) = delete;

  bool Create() override;
  void Show() override;
  void Destroy() override;
  void ShowFolder(const std::string& folder) override;
  int FolderListSelection() const override;
  void ClearRows() override;
  void AppendRow(const WallpaperRow& row, bool standard) override;
  void AppendRows(const std::vector<WallpaperRow>& rows) override;
  void BeginRowChanges() override;
  void EndRowChanges() override;
  int RowCount() const override;
  bool IsRowTicked(int row) const override;
  void SetRowTicked(int row, bool ticked) override;
  int SelectedRow() const override;
  void DeselectRow(int row) override;
  bool IsSelectAllTicked() const override;
  void SetSelectAllTicked(bool ticked) override;
  void EnableOk(bool enabled) override;

  HWND Handle() const { return window_; }
  // Called on the window's thread for each kReadAnswered.
  void OnReadAnswered(std::function<void()> handler) { readAnswered_ = std::move(handler); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, UINT code);
  LRESULT OnNotify(const NMHDR& header);
  void CreateControls();
  void FitFolderList();
  void SetUpFileList();
  void OnDpiChanged(int dpi, const RECT& suggested);
  // The last column makes room for the list's vertical scroll bar while it shows: one look
  // once the rows of an operation are in or out, however many they were.
  void ScheduleColumnFit();
  void FitFileListColumns();
  HWND Control(int id) const;
  void Emit(WallpaperDialogEvent event);

  HINSTANCE instance_;
  HWND owner_;
  EventSink sink_;
  std::function<void()> readAnswered_;
  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  HWND fileList_ = nullptr;
  int dpi_ = 96;
  SIZE frame_{};
  ScaledGuiFont font_;
  FocusMemory focus_;
  bool columnFitPosted_ = false;
  // Many notifications of the list view reach the logic as one event, after the list is done.
  bool listEventPosted_ = false;
  int rowChangeDepth_ = 0;  // BeginRowChanges calls not yet ended
};

}  // namespace vistrel
