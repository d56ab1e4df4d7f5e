#include "settings/MainWindow_win.h"

#include <commctrl.h>

#include <vector>

#include "common/Cp1252Wide_win.h"
#include "settings/ComboBoxFit_win.h"
#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"
#include "settings/PreviewButton_win.h"
#include "settings/SettingsTexts.h"
#include "settings/WindowClasses_win.h"

namespace vistrel {
namespace {

constexpr wchar_t kWindowClass[] = L"VistrelMainWindow";
constexpr wchar_t kListFrameClass[] = L"VistrelListFrame";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kClientWidth = 676;
constexpr int kClientHeight = 550;
constexpr UINT kThemeListChanged = WM_APP + 1;
constexpr UINT kThemeListDeleteKey = WM_APP + 2;
constexpr UINT kFitThemeListColumn = WM_APP + 3;

constexpr int kStatusFieldWidths[] = {50, 623};
constexpr int kStatusMinHeight = 18;
constexpr int kComboBoxClosedHeight = 22;
constexpr int kInitialColumnWidth = 100;

constexpr DWORD kPushButton = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = SS_NOPREFIX;

// The controls in the order in which they are made (which is also the Tab order). Positions
// are in the client area of the parent: the main window, or the list frame for the theme list.
struct ControlLayout {
  int number;
  int parent;  // kNoControl: the main window
  const wchar_t* windowClass;
  DWORD style;
  DWORD extendedStyle;
  int x, y, width, height;
  const char* text;
  const char* tooltip;
};

const ControlLayout kLayout[] = {
    {kAddButton, kNoControl, WC_BUTTONW, kPushButton, 0, 535, 38, 124, 36, texts::kAddButtonKeyed, nullptr},
    {kRemoveButton, kNoControl, WC_BUTTONW, kPushButton, 0, 535, 78, 124, 36, texts::kRemoveButtonKeyed, nullptr},
    // Right after "Entfernen" in the Tab order, as it stands below it; its text is what a
    // screen reader says, the button itself shows only the picture.
    {kPreviewButton, kNoControl, WC_BUTTONW, WS_TABSTOP | BS_OWNERDRAW, 0, 530, 140, 135, 100,
     texts::kPreviewButtonName, texts::kPreviewTooltip},
    {kLogonSoundCheckBox, kNoControl, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 23, 455, 245, 22,
     texts::kLogonSoundCheckBoxKeyed, nullptr},
    // Its key moves on to the combo box after it.
    {kIntervalLabel, kNoControl, WC_STATICW, SS_RIGHT, 0, 18, 492, 114, 22, texts::kIntervalLabelKeyed, nullptr},
    {kIntervalComboBox, kNoControl, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 151, 489, 133,
     kComboBoxClosedHeight, "", nullptr},
    {kIntervalEndLabel, kNoControl, WC_STATICW, kLabel | SS_LEFT, 0, 300, 492, 71, 26, texts::kIntervalEndLabel,
     nullptr},
    {kApplyButton, kNoControl, WC_BUTTONW, kPushButton, 0, 411, 484, 120, 30, texts::kApplyButtonKeyed,
     texts::kApplyTooltip},
    {kDeactivateButton, kNoControl, WC_BUTTONW, kPushButton, 0, 543, 484, 120, 30, texts::kDeactivateButtonKeyed,
     texts::kDeactivateTooltip},
    {kListFrame, kNoControl, kListFrameClass, WS_DLGFRAME, WS_EX_CONTROLPARENT, 17, 16, 502, 428, "", nullptr},
    // Its text is its name for screen readers (the column heading).
    {kThemeList, kListFrame, WC_LISTVIEWW,
     WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE, 15, 15, 466, 392,
     texts::kThemeListColumn, nullptr},
};

// A row cut off at the list's edge shows its whole path in a tooltip when pointed at.
constexpr DWORD kThemeListExtendedStyle =
    LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;

void RegisterClasses(HINSTANCE instance, WNDPROC mainProc) {
  RegisterFaceWindowClass(instance, kWindowClass, mainProc, LoadIconW(instance, MAKEINTRESOURCEW(1)));
  // The list frame only holds the theme list; what the list reports belongs to the main window.
  RegisterContainerClass(instance, kListFrameClass);
}

LayoutRect TableRect(const ControlLayout& layout) { return {layout.x, layout.y, layout.width, layout.height}; }

const ControlLayout* LayoutOf(int control) {
  for (const ControlLayout& layout : kLayout) {
    if (layout.number == control) return &layout;
  }
  return nullptr;
}

// Delete alone, as Explorer takes it; with Ctrl or Alt it means something else to someone.
bool IsPlainDeleteKey(const NMLVKEYDOWN& key) {
  return key.wVKey == VK_DELETE && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

bool SelectionChanged(const NMLISTVIEW& change) {
  return (change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED);
}

}  // namespace

MainWindowWin::MainWindowWin(HINSTANCE instance, EventSink sink)
    : instance_(instance), sink_(std::move(sink)) {}

MainWindowWin::~MainWindowWin() {
  if (window_) DestroyWindow(window_);
}

bool MainWindowWin::Create() {
  if (!CreateFrameWindow()) return false;
  CreateStatusBar();
  CreateControls();
  SetUpThemeList();
  SetUpIntervalComboBox();
  FitThemeListColumn();
  return true;
}

void MainWindowWin::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

bool MainWindowWin::CreateFrameWindow() {
  RegisterClasses(instance_, WindowProc);
  // Made on the primary screen first; its scale is known only once the window is there.
  window_ = CreateWindowExW(0, kWindowClass, WideFromCp1252(texts::kMainWindowTitle).c_str(), kWindowStyle, 0, 0,
                            kClientWidth, kClientHeight, nullptr, nullptr, instance_, this);
  if (!window_) return false;
  // On a screen too small for the layout at its scale, a smaller scale that fits: a window
  // that cannot be resized must show "Übernehmen" and the status bar.
  dpi_ = FitWindowToMonitor(window_, nullptr, {kClientWidth, kClientHeight}, kWindowStyle, 0, WindowDpi(window_),
                            frame_);
  font_.ForDpi(dpi_);
  return true;
}

void MainWindowWin::CreateStatusBar() {
  statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance_, nullptr);
  if (!statusBar_) return;
  LayOutStatusBar();
  // A leading tab centres the text.
  const std::wstring style = WideFromCp1252(std::string("\t") + texts::kStatusStyle);
  SendMessageW(statusBar_, SB_SETTEXTW, kStatusStyleField | SBT_POPOUT, reinterpret_cast<LPARAM>(style.c_str()));
  SetStatusText(kStatusStyleNameField, "");
}

void MainWindowWin::LayOutStatusBar() {
  if (!statusBar_) return;
  SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  SendMessageW(statusBar_, SB_SETMINHEIGHT, ScaleToDpi(kStatusMinHeight, dpi_), 0);
  SendMessageW(statusBar_, WM_SIZE, 0, 0);
  const std::vector<int> edges =
      ScaledFieldEdges(std::vector<int>(std::begin(kStatusFieldWidths), std::end(kStatusFieldWidths)), dpi_);
  SendMessageW(statusBar_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void MainWindowWin::CreateControls() {
  for (const ControlLayout& layout : kLayout) {
    HWND parent = layout.parent == kNoControl ? window_ : controls_[layout.parent];
    const LayoutRect at = ScaleRect(TableRect(layout), dpi_);
    HWND control = CreateWindowExW(layout.extendedStyle, layout.windowClass, WideFromCp1252(layout.text).c_str(),
                                   WS_CHILD | WS_VISIBLE | layout.style, at.x, at.y, at.width, at.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(layout.number))),
                                   instance_, nullptr);
    controls_[layout.number] = control;
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    if (layout.tooltip) AddTooltip(control, layout.tooltip);
  }
}

void MainWindowWin::LayOutControls() {
  for (const ControlLayout& layout : kLayout) {
    HWND control = controls_[layout.number];
    if (!control) continue;
    const LayoutRect at = ScaleRect(TableRect(layout), dpi_);
    SetWindowPos(control, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  }
  if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  if (HWND combo = controls_[kIntervalComboBox]) {
    FitComboBox(combo, ScaleToDpi(kComboBoxClosedHeight, dpi_), static_cast<int>(std::size(texts::kIntervalItems)));
  }
}

SIZE MainWindowWin::PreviewSize() const {
  const LayoutRect at = ScaleRect(TableRect(*LayoutOf(kPreviewButton)), dpi_);
  return {at.width, at.height};
}

void MainWindowWin::AddTooltip(HWND control, const char* text) {
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    if (!tooltip_) return;
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  }
  std::wstring wide = WideFromCp1252(text);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = wide.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void MainWindowWin::SetUpThemeList() {
  HWND list = controls_[kThemeList];
  if (!list) return;
  // A label of no size just before the list gives it its access key: Alt with the key moves the
  // focus on to the list, the next control that takes it. The column heading shows the text.
  if (HWND label = CreateWindowExW(0, WC_STATICW, WideFromCp1252(texts::kThemeListKeyed).c_str(), WS_CHILD | WS_VISIBLE,
                                   0, 0, 0, 0, controls_[kListFrame], nullptr, instance_, nullptr)) {
    SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kThemeListExtendedStyle, kThemeListExtendedStyle);
  std::wstring title = WideFromCp1252(texts::kThemeListColumn);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = kInitialColumnWidth;
  column.pszText = title.data();
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // The one column fills the list as it is now; adding rows later does not resize it.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
}

void MainWindowWin::SetUpIntervalComboBox() {
  HWND combo = controls_[kIntervalComboBox];
  if (!combo) return;
  for (const char* item : texts::kIntervalItems) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp1252(item).c_str()));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  FitComboBox(combo, ScaleToDpi(kComboBoxClosedHeight, dpi_), static_cast<int>(std::size(texts::kIntervalItems)));
}

void MainWindowWin::ScheduleColumnFit() {
  if (columnFitPosted_ || !window_) return;
  columnFitPosted_ = PostMessageW(window_, kFitThemeListColumn, 0, 0) != FALSE;
}

void MainWindowWin::FitThemeListColumn() {
  columnFitPosted_ = false;
  HWND list = controls_[kThemeList];
  if (!list) return;
  const int bar = SystemMetricForDpi(SM_CXVSCROLL, dpi_);
  // Narrowing the column can take away the horizontal bar and with it the need for the
  // vertical one; a second look settles it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const bool barShown = HasVerticalScrollBar(list);
    RECT client{};
    GetClientRect(list, &client);
    // The table's column fills the list.
    const int tableWidth = client.right + (barShown ? bar : 0);
    const int width = LastColumnWidth(tableWidth, 0, client.right, barShown);
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) == width) return;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, width);
  }
}

void MainWindowWin::OnDpiChanged(int dpi, const RECT& suggested) {
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The new screen may be too small for the layout at its scale, as at the start.
  dpi_ = FitWindowToMonitor(window_, nullptr, {kClientWidth, kClientHeight}, kWindowStyle, 0, dpi, frame_, false);
  font_.ForDpi(dpi_);
  LayOutControls();
  LayOutStatusBar();
  FitThemeListColumn();
  if (previewResized_) previewResized_();
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindowWin::Close() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

HWND MainWindowWin::Control(int control) const {
  return control >= kAddButton && control <= kLogonSoundCheckBox ? controls_[control] : nullptr;
}

void MainWindowWin::EnableControl(int control, bool enabled) {
  if (HWND hwnd = Control(control)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void MainWindowWin::FocusControl(int control) {
  if (HWND hwnd = Control(control)) SetFocus(hwnd);
}

int MainWindowWin::IntervalSelection() const {
  return static_cast<int>(SendMessageW(Control(kIntervalComboBox), CB_GETCURSEL, 0, 0));
}

void MainWindowWin::SelectInterval(int index) {
  const int count = static_cast<int>(std::size(texts::kIntervalItems));
  SendMessageW(Control(kIntervalComboBox), CB_SETCURSEL, index >= 0 && index < count ? index : -1, 0);
}

bool MainWindowWin::IsLogonSoundTicked() const {
  return SendMessageW(Control(kLogonSoundCheckBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindowWin::SetLogonSoundTicked(bool ticked) {
  SendMessageW(Control(kLogonSoundCheckBox), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int MainWindowWin::RowCount() const {
  return static_cast<int>(SendMessageW(Control(kThemeList), LVM_GETITEMCOUNT, 0, 0));
}

std::string MainWindowWin::RowText(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  // Paths have no length limit: grow the buffer until the text fits.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = static_cast<std::size_t>(
        SendMessageW(Control(kThemeList), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // The rows hold only what AppendRow put there, all of it Windows-1252.
    if (length + 1 < buffer.size()) {
      return Cp1252FromWide(std::wstring_view(buffer.data(), length)).value_or(std::string());
    }
    buffer.resize(buffer.size() * 2);
  }
}

void MainWindowWin::AppendRow(const std::string& text) {
  std::wstring wide = WideFromCp1252(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = RowCount();
  item.pszText = wide.data();
  SendMessageW(Control(kThemeList), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  ScheduleColumnFit();
}

void MainWindowWin::AppendRows(std::vector<std::string> texts) {
  HWND list = Control(kThemeList);
  if (!list || texts.empty()) return;
  // A list that redraws lays itself out after every insertion, at a cost that grows with the
  // rows it has (under Wine 10,000 stored themes took 2 s hidden, over a minute shown). Without
  // redrawing it does so once, at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(RowCount()) + texts.size(), 0);
  for (const std::string& text : texts) AppendRow(text);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void MainWindowWin::RemoveRow(int row) {
  SendMessageW(Control(kThemeList), LVM_DELETEITEM, row, 0);
  ScheduleColumnFit();
}

void MainWindowWin::RemoveRows(const std::vector<int>& rows) {
  HWND list = Control(kThemeList);
  if (!list || rows.empty()) return;
  // As with adding: a list that redraws lays itself out after every row it loses.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) RemoveRow(*row);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::vector<int> MainWindowWin::SelectedRows() const {
  std::vector<int> rows;
  HWND list = Control(kThemeList);
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    if (row < 0 || (!rows.empty() && row <= rows.back())) return rows;
    rows.push_back(row);
  }
}

bool MainWindowWin::IsRowSelected(int row) const {
  return SendMessageW(Control(kThemeList), LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
}

int MainWindowWin::FirstSelectedRow() const {
  return static_cast<int>(SendMessageW(Control(kThemeList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void MainWindowWin::SelectRow(int row) {
  HWND list = Control(kThemeList);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0 || row >= RowCount()) return;
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

void MainWindowWin::SetStatusText(int field, const std::string& text) {
  if (!statusBar_) return;
  SendMessageW(statusBar_, SB_SETTEXTW, static_cast<WPARAM>(field) | SBT_POPOUT,
               reinterpret_cast<LPARAM>(WideFromCp1252(text).c_str()));
}

void MainWindowWin::SetPreviewImage(HBITMAP image) {
  previewImage_ = image;
  if (HWND button = Control(kPreviewButton)) InvalidateRect(button, nullptr, FALSE);
}

void MainWindowWin::KeepPreviewInColour(bool keep) {
  if (keep == previewInColour_) return;
  previewInColour_ = keep;
  if (HWND button = Control(kPreviewButton)) InvalidateRect(button, nullptr, FALSE);
}

LRESULT CALLBACK MainWindowWin::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindowWin*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindowWin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT MainWindowWin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_DRAWITEM:
      if (wParam == ControlIdOf(kPreviewButton)) {
        DrawPreviewButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), previewImage_, !previewInColour_);
        return TRUE;
      }
      break;
    case kThemeListChanged:
      OnThemeListChanged();
      return 0;
    case kThemeListDeleteKey:
      Emit({kThemeList, EventType::DeleteKey});
      return 0;
    case kFitThemeListColumn:
      FitThemeListColumn();
      return 0;
    case kPreviewDecodedMessage:
      if (previewDecoded_) previewDecoded_(static_cast<unsigned>(wParam));
      return 0;
    case WM_ACTIVATE:
      focus_.OnActivate(window_, wParam, controls_[kThemeList]);
      return 0;
    case WM_NEXTDLGCTL:
      // The dialog keys send it for a label's access key: the label first, then on to the next.
      MoveFocus(window_, wParam, lParam);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      // The size is fixed; on a screen too small for it at a large scale the window still gets
      // its whole layout, as at 100 %, and starts at the screen's corner.
      AllowFrameSize(*reinterpret_cast<MINMAXINFO*>(lParam), frame_);
      return 0;
    }
    case WM_CLOSE:
      // Closing is the command loop's decision (it may ask first).
      Emit({.closeRequest = true});
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindowWin::NoteInput(UINT message) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_SYSCHAR) lastInputByMouse_ = false;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_NCLBUTTONDOWN) lastInputByMouse_ = true;
}

void MainWindowWin::OnCommand(int id, HWND, UINT code) {
  const int control = id - kControlIdBase;
  if (control == kIntervalComboBox) {
    if (code == CBN_SELCHANGE) Emit({kIntervalComboBox, EventType::Change, false, lastInputByMouse_});
    return;
  }
  if (Control(control) && code == BN_CLICKED) Emit({control, EventType::Other, false, lastInputByMouse_});
}

void MainWindowWin::OnNotify(const NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(ControlIdOf(kThemeList))) return;
  switch (header.code) {
    case LVN_ITEMCHANGED:
      if (!SelectionChanged(reinterpret_cast<const NMLISTVIEW&>(header))) return;
      [[fallthrough]];
    case NM_CLICK:
    case NM_RCLICK:
      if (!themeListChangePosted_) {
        themeListChangePosted_ = PostMessageW(window_, kThemeListChanged, 0, 0) != FALSE;
      }
      return;
    case NM_DBLCLK:
      Emit({kThemeList, EventType::DoubleClick});
      return;
    case LVN_KEYDOWN:
      // Looked at once the list has finished with the key, as the question it may bring up
      // has a message loop of its own.
      if (IsPlainDeleteKey(reinterpret_cast<const NMLVKEYDOWN&>(header))) {
        PostMessageW(window_, kThemeListDeleteKey, 0, 0);
      }
      return;
    default:
      return;
  }
}

void MainWindowWin::OnThemeListChanged() {
  themeListChangePosted_ = false;
  Emit({kThemeList, EventType::Change});
}

void MainWindowWin::Emit(const Event& event) {
  if (sink_) sink_(event);
}

}  // namespace vistrel
