#pragma once
// The settings program's main window on Win32: the layout table, the controls by number, and
// the translation of window messages into command-loop events.
#include <windows.h>

#include <functional>

#include "settings/MainWindow.h"
#include "settings/SettingsProgram.h"
#include "settings/WindowClasses_win.h"

namespace vistrel {

// Win32 control ids are the control numbers plus this base, so that the dialog keys' IDOK (1)
// and IDCANCEL (2), which IsDialogMessage sends for Enter and Escape, never look like a click on
// "Hinzufügen" or "Entfernen".
inline constexpr int kControlIdBase = 100;
inline constexpr int kStatusBarId = kControlIdBase;
constexpr int ControlIdOf(int control) { return kControlIdBase + control; }
// Posted to the main window by the preview's worker thread when a picture is ready; wParam is
// the request's serial number.
inline constexpr UINT kPreviewDecodedMessage = WM_APP + 20;

class MainWindowWin final : public MainWindow {
 public:
  using EventSink = std::function<void(const Event&)>;

  MainWindowWin(HINSTANCE instance, EventSink sink);
  ~MainWindowWin() override;
  MainWindowWin(const MainWindowWin&) = delete;
  MainWindowWin& operator=(const MainWindowWin&) = delete;

  bool Create() override;
  void Show() override;
  void Close() override;
  void EnableControl(int control, bool enabled) override;
  void FocusControl(int control) override;
  int IntervalSelection() const override;
  void SelectInterval(int index) override;
  bool IsLogonSoundTicked() const override;
  void SetLogonSoundTicked(bool ticked) override;
  int RowCount() const override;
  std::string RowText(int row) const override;
  void AppendRow(const std::string& text) override;
  void AppendRows(std::vector<std::string> texts) override;
  void RemoveRow(int row) override;
  void RemoveRows(const std::vector<int>& rows) override;
  bool IsRowSelected(int row) const override;
  std::vector<int> SelectedRows() const override;
  int FirstSelectedRow() const override;
  void SelectRow(int row) override;
  void SetStatusText(int field, const std::string& text) override;

  // The picture on the preview button. The preview code owns it and hands over its successor,
  // or nullptr, before it releases an image: the button never draws a released one.
  void SetPreviewImage(HBITMAP image);
  // Whether the preview keeps its colours while the button is disabled (a theme pack's
  // picture: it shows the pack, though no dialog opens for it) or is greyed like any disabled
  // button's picture.
  void KeepPreviewInColour(bool keep);
  // The preview picture's size in pixels of the screen: the preview button's at the window's
  // display scale. `resized` is called when it changes (the window moved to a screen of
  // another scale), so that a sharp picture of the new size can be made.
  SIZE PreviewSize() const;
  void OnPreviewResized(std::function<void()> resized) { previewResized_ = std::move(resized); }
  void OnPreviewDecoded(std::function<void(unsigned)> decoded) { previewDecoded_ = std::move(decoded); }
  int Dpi() const { return dpi_; }

  HWND Handle() const { return window_; }
  HWND Control(int control) const;
  // Every message the program's loop takes, so that a change can tell whether the keyboard or
  // the mouse made it.
  void NoteInput(UINT message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, HWND control, UINT code);
  void OnNotify(const NMHDR& header);
  void OnThemeListChanged();

  bool CreateFrameWindow();
  void CreateStatusBar();
  void LayOutStatusBar();
  void CreateControls();
  void LayOutControls();
  void OnDpiChanged(int dpi, const RECT& suggested);
  // The theme list's column fills the list beside its vertical scroll bar, if it has one: one
  // look once the rows of an operation are in or out, however many they were.
  void ScheduleColumnFit();
  void FitThemeListColumn();
  void AddTooltip(HWND control, const char* text);
  void SetUpThemeList();
  void SetUpIntervalComboBox();
  void Emit(const Event& event);

  HINSTANCE instance_;
  EventSink sink_;
  HWND window_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND controls_[kLogonSoundCheckBox + 1] = {};
  HBITMAP previewImage_ = nullptr;
  bool previewInColour_ = false;
  std::function<void()> previewResized_;
  std::function<void(unsigned)> previewDecoded_;
  int dpi_ = 96;
  SIZE frame_{};
  ScaledGuiFont font_;
  FocusMemory focus_;
  bool columnFitPosted_ = false;
  bool lastInputByMouse_ = false;
  // A selection change of the theme list reaches the command loop as one event, however many
  // rows changed their state in it.
  bool themeListChangePosted_ = false;
};

}  // namespace vistrel
