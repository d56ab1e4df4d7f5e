#include "settings/WallpaperDialogWindow_win.h"

#include <commctrl.h>

#include <utility>

#include "common/Cp1252Wide_win.h"
#include "settings/ComboBoxFit_win.h"
#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"
#include "settings/SettingsTexts.h"
#include "settings/WindowClasses_win.h"

namespace vistrel {
namespace {

constexpr wchar_t kWindowClass[] = L"VistrelWallpaperDialog";
constexpr wchar_t kPanelClass[] = L"VistrelWallpaperPanel";
// Title bar and close box only: no minimize or maximize box, no sizing frame.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_DLGMODALFRAME;
constexpr int kClientWidth = 410;
constexpr int kClientHeight = 392;
constexpr UINT kListViewEvent = WM_APP + 1;
constexpr UINT kFitFileListColumns = WM_APP + 2;

constexpr int kFolderListClosedHeight = 20;
constexpr int kFolderListEntries = 2;
constexpr int kNameColumnWidth = 300;
constexpr int kTypeColumnWidth = 50;
constexpr COLORREF kStandardRowColour = RGB(128, 128, 128);
// The list keeps in each row's data whether it is the standard row.
constexpr LPARAM kStandardRowTag = 1;

constexpr DWORD kPushButton = WS_TABSTOP | BS_PUSHBUTTON;

// The controls in the order in which they are made, which is also the Tab order. The panel's
// position counts in the window, all others in the panel's inner area.
struct ControlLayout {
  int id;
  const wchar_t* windowClass;
  DWORD style;
  DWORD extendedStyle;
  int x, y, width, height;
  const char* text;
};

const ControlLayout kPanel = {kWallpaperPanelId, kPanelClass, WS_DLGFRAME, WS_EX_CONTROLPARENT, 11, 12, 389, 370, ""};

const ControlLayout kLayout[] = {
    {kWallpaperFolderListId, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 12, 11, 359,
     kFolderListClosedHeight, ""},
    // Its text is its name for screen readers: its column headings.
    {kWallpaperFileListId, WC_LISTVIEWW,
     WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE, 12, 40,
     359, 282, texts::kFileListName},
    {kWallpaperSelectAllId, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 12, 328, 148, 22,
     texts::kSelectAllCheckBoxKeyed},
    {kWallpaperOkId, WC_BUTTONW, kPushButton, 0, 167, 332, 100, 24, texts::kOkButtonKeyed},
    {kWallpaperCancelId, WC_BUTTONW, kPushButton, 0, 272, 332, 100, 24, texts::kCancelButtonKeyed},
};

// Labels of no size, each just before its list in the Tab order: they give the lists their
// access keys (Alt with the key moves the focus on to the list).
const std::pair<int, const char*> kListLabels[] = {{kWallpaperFolderListId, texts::kFolderListKeyed},
                                                   {kWallpaperFileListId, texts::kFileListKeyed}};

// A name cut off at the column's edge shows whole in a tooltip when pointed at.
constexpr DWORD kFileListExtendedStyle =
    LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;

void RegisterClasses(HINSTANCE instance, WNDPROC dialogProc) {
  RegisterFaceWindowClass(instance, kWindowClass, dialogProc, nullptr);
  // The panel only holds the controls; what they report belongs to the dialog.
  RegisterContainerClass(instance, kPanelClass);
}

LayoutRect ScaledRect(const ControlLayout& layout, int dpi) {
  return ScaleRect({layout.x, layout.y, layout.width, layout.height}, dpi);
}

HWND CreateChild(const ControlLayout& layout, HWND parent, HINSTANCE instance, int dpi, HFONT font) {
  const LayoutRect at = ScaledRect(layout, dpi);
  HWND control = CreateWindowExW(layout.extendedStyle, layout.windowClass, WideFromCp1252(layout.text).c_str(),
                                 WS_CHILD | WS_VISIBLE | layout.style, at.x, at.y, at.width, at.height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance, nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void PlaceChild(HWND control, const ControlLayout& layout, int dpi, HFONT font) {
  if (!control) return;
  const LayoutRect at = ScaledRect(layout, dpi);
  SetWindowPos(control, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void AddListLabel(HWND list, const char* text, HINSTANCE instance) {
  HWND label = CreateWindowExW(0, WC_STATICW, WideFromCp1252(text).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               GetParent(list), nullptr, instance, nullptr);
  // Just before the list: after the control that comes before it.
  HWND before = GetWindow(list, GW_HWNDPREV);
  if (label) SetWindowPos(label, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool StateChanged(const NMLISTVIEW& change) {
  return (change.uChanged & LVIF_STATE) && change.uOldState != change.uNewState;
}

}  // namespace

WallpaperDialogWindowWin::WallpaperDialogWindowWin(HINSTANCE instance, HWND owner, EventSink sink)
    : instance_(instance), owner_(owner), sink_(std::move(sink)) {}

WallpaperDialogWindowWin::~WallpaperDialogWindowWin() { Destroy(); }

bool WallpaperDialogWindowWin::Create() {
  RegisterClasses(instance_, WindowProc);
  // Made on the primary screen first; its scale is known only once the window is there.
  CreateWindowExW(kWindowExtendedStyle, kWindowClass, WideFromCp1252(texts::kWallpaperDialogTitle).c_str(),
                  kWindowStyle, 0, 0, kClientWidth, kClientHeight, owner_, nullptr, instance_, this);
  if (!window_) return false;
  // On the main window's screen, within its work area, at a scale that fits it.
  dpi_ = FitWindowToMonitor(window_, owner_, {kClientWidth, kClientHeight}, kWindowStyle, kWindowExtendedStyle,
                            WindowDpi(window_), frame_);
  font_.ForDpi(dpi_);
  CreateControls();
  // A dialog without its list could show nothing and store nothing sensible.
  if (!Control(kWallpaperFileListId)) {
    Destroy();
    return false;
  }
  return true;
}

void WallpaperDialogWindowWin::CreateControls() {
  panel_ = CreateChild(kPanel, window_, instance_, dpi_, font_.Get());
  if (!panel_) return;
  for (const ControlLayout& layout : kLayout) CreateChild(layout, panel_, instance_, dpi_, font_.Get());
  for (const auto& [id, text] : kListLabels) {
    if (HWND list = Control(id)) AddListLabel(list, text, instance_);
  }
  FitFolderList();
  SetUpFileList();
}

void WallpaperDialogWindowWin::FitFolderList() {
  if (HWND folders = Control(kWallpaperFolderListId)) {
    FitComboBox(folders, ScaleToDpi(kFolderListClosedHeight, dpi_), kFolderListEntries);
  }
}

void WallpaperDialogWindowWin::OnDpiChanged(int dpi, const RECT& suggested) {
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  dpi_ = FitWindowToMonitor(window_, nullptr, {kClientWidth, kClientHeight}, kWindowStyle, kWindowExtendedStyle, dpi,
                            frame_, false);
  font_.ForDpi(dpi_);
  PlaceChild(panel_, kPanel, dpi_, font_.Get());
  for (const ControlLayout& layout : kLayout) PlaceChild(Control(layout.id), layout, dpi_, font_.Get());
  FitFolderList();
  FitFileListColumns();
  InvalidateRect(window_, nullptr, TRUE);
}

void WallpaperDialogWindowWin::ScheduleColumnFit() {
  if (columnFitPosted_ || !window_) return;
  columnFitPosted_ = PostMessageW(window_, kFitFileListColumns, 0, 0) != FALSE;
}

void WallpaperDialogWindowWin::FitFileListColumns() {
  columnFitPosted_ = false;
  HWND list = Control(kWallpaperFileListId);
  if (!list) return;
  const int nameWidth = ScaleToDpi(kNameColumnWidth, dpi_);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, nameWidth);
  // Narrowing the last column can take away the horizontal bar and with it the need for the
  // vertical one; a second look settles it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT client{};
    GetClientRect(list, &client);
    const int width =
        LastColumnWidth(ScaleToDpi(kTypeColumnWidth, dpi_), nameWidth, client.right, HasVerticalScrollBar(list));
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0) == width) return;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, width);
  }
}

void WallpaperDialogWindowWin::SetUpFileList() {
  // Kept at hand: the row operations run once per row, and looking a control up among the
  // panel's children costs a round trip to the window server under Wine.
  HWND list = fileList_ = Control(kWallpaperFileListId);
  if (!list) return;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kFileListExtendedStyle, kFileListExtendedStyle);
  const std::pair<const char*, int> columns[] = {{texts::kNameColumn, ScaleToDpi(kNameColumnWidth, dpi_)},
                                                 {texts::kTypeColumn, ScaleToDpi(kTypeColumnWidth, dpi_)}};
  int index = 0;
  for (const auto& [title, width] : columns) {
    std::wstring wide = WideFromCp1252(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = wide.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
  }
}

void WallpaperDialogWindowWin::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  if (HWND list = fileList_) SetFocus(list);
}

void WallpaperDialogWindowWin::Destroy() {
  if (!window_) return;
  HWND window = window_;
  window_ = nullptr;
  panel_ = nullptr;
  fileList_ = nullptr;
  DestroyWindow(window);
}

HWND WallpaperDialogWindowWin::Control(int id) const { return panel_ ? GetDlgItem(panel_, id) : nullptr; }

void WallpaperDialogWindowWin::ShowFolder(const std::string& folder) {
  HWND combo = Control(kWallpaperFolderListId);
  if (!combo) return;
  if (SendMessageW(combo, CB_GETCOUNT, 0, 0) == kFolderListEntries) SendMessageW(combo, CB_DELETESTRING, 0, 0);
  SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp1252(folder).c_str()));
  if (SendMessageW(combo, CB_GETCOUNT, 0, 0) < kFolderListEntries) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp1252(texts::kChangeFolderEntry).c_str()));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

int WallpaperDialogWindowWin::FolderListSelection() const {
  return static_cast<int>(SendMessageW(Control(kWallpaperFolderListId), CB_GETCURSEL, 0, 0));
}

void WallpaperDialogWindowWin::ClearRows() {
  SendMessageW(fileList_, LVM_DELETEALLITEMS, 0, 0);
  ScheduleColumnFit();
}

void WallpaperDialogWindowWin::AppendRow(const WallpaperRow& row, bool standard) {
  HWND list = fileList_;
  std::wstring name = WideFromCp1252(row.name);
  LVITEMW item{};
  // Unticked from the start: the list would otherwise set the check box's state as a change
  // of its own, notifications included.
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = RowCount();
  item.pszText = name.data();
  item.lParam = standard ? kStandardRowTag : 0;
  item.state = INDEXTOSTATEIMAGEMASK(1);
  item.stateMask = LVIS_STATEIMAGEMASK;
  const auto index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return;
  ScheduleColumnFit();
  std::wstring typeText = WideFromCp1252(row.type);
  LVITEMW type{};
  type.iSubItem = 1;
  type.pszText = typeText.data();
  SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&type));
}

void WallpaperDialogWindowWin::AppendRows(const std::vector<WallpaperRow>& rows) {
  HWND list = fileList_;
  if (!list || rows.empty()) return;
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(RowCount()) + rows.size(), 0);
  BeginRowChanges();
  for (const WallpaperRow& row : rows) AppendRow(row, false);
  EndRowChanges();
}

// A list that redraws lays itself out after every row it gains or loses and repaints every
// tick it shows; without redrawing it does so once, at the end. Nested calls count.
void WallpaperDialogWindowWin::BeginRowChanges() {
  HWND list = fileList_;
  if (list && rowChangeDepth_++ == 0) SendMessageW(list, WM_SETREDRAW, FALSE, 0);
}

void WallpaperDialogWindowWin::EndRowChanges() {
  HWND list = fileList_;
  if (!list || rowChangeDepth_ == 0 || --rowChangeDepth_ > 0) return;
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

int WallpaperDialogWindowWin::RowCount() const {
  return static_cast<int>(SendMessageW(fileList_, LVM_GETITEMCOUNT, 0, 0));
}

bool WallpaperDialogWindowWin::IsRowTicked(int row) const {
  const auto state = SendMessageW(fileList_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK);
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void WallpaperDialogWindowWin::SetRowTicked(int row, bool ticked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
  SendMessageW(fileList_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

int WallpaperDialogWindowWin::SelectedRow() const {
  return static_cast<int>(
      SendMessageW(fileList_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void WallpaperDialogWindowWin::DeselectRow(int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendMessageW(fileList_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

bool WallpaperDialogWindowWin::IsSelectAllTicked() const {
  return SendMessageW(Control(kWallpaperSelectAllId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WallpaperDialogWindowWin::SetSelectAllTicked(bool ticked) {
  SendMessageW(Control(kWallpaperSelectAllId), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void WallpaperDialogWindowWin::EnableOk(bool enabled) {
  if (HWND ok = Control(kWallpaperOkId)) EnableWindow(ok, enabled ? TRUE : FALSE);
}

LRESULT CALLBACK WallpaperDialogWindowWin::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<WallpaperDialogWindowWin*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WallpaperDialogWindowWin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT WallpaperDialogWindowWin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case kListViewEvent:
      listEventPosted_ = false;
      Emit(WallpaperDialogEvent::ListView);
      return 0;
    case kFitFileListColumns:
      FitFileListColumns();
      return 0;
    case kReadAnswered:
      if (readAnswered_) readAnswered_();
      return 0;
    case WM_ACTIVATE:
      focus_.OnActivate(window_, wParam, Control(kWallpaperFileListId));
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
      // Ending is the logic's decision; it destroys the window afterwards.
      Emit(WallpaperDialogEvent::Cancel);
      return 0;
    case WM_DESTROY: {
      // Destroyed from elsewhere: the dialog cannot go on, which counts as cancelled.
      HWND gone = window_;
      window_ = nullptr;
      panel_ = nullptr;
      fileList_ = nullptr;
      Emit(WallpaperDialogEvent::Cancel);
      return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void WallpaperDialogWindowWin::OnCommand(int id, UINT code) {
  switch (id) {
    // Enter and Escape, as the dialog keys send them.
    case IDOK:
      Emit(WallpaperDialogEvent::Ok);
      return;
    case IDCANCEL:
      Emit(WallpaperDialogEvent::Cancel);
      return;
    case kWallpaperFolderListId:
      if (code == CBN_SELCHANGE) Emit(WallpaperDialogEvent::FolderList);
      return;
    case kWallpaperSelectAllId:
      if (code == BN_CLICKED) Emit(WallpaperDialogEvent::SelectAll);
      return;
    case kWallpaperOkId:
      if (code == BN_CLICKED) Emit(WallpaperDialogEvent::Ok);
      return;
    case kWallpaperCancelId:
      if (code == BN_CLICKED) Emit(WallpaperDialogEvent::Cancel);
      return;
    default:
      return;
  }
}

LRESULT WallpaperDialogWindowWin::OnNotify(const NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(kWallpaperFileListId)) return 0;
  switch (header.code) {
    case NM_CUSTOMDRAW: {
      auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw.nmcd.lItemlParam == kStandardRowTag) {
        draw.clrText = kStandardRowColour;
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    case LVN_ITEMCHANGED:
      if (!StateChanged(reinterpret_cast<const NMLISTVIEW&>(header))) return 0;
      [[fallthrough]];
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
      // The list is still in the middle of its own change: look at it once it is done.
      if (!listEventPosted_ && window_) {
        listEventPosted_ = PostMessageW(window_, kListViewEvent, 0, 0) != FALSE;
      }
      return 0;
    default:
      return 0;
  }
}

void WallpaperDialogWindowWin::Emit(WallpaperDialogEvent event) {
  if (sink_) sink_(event);
}

}  // namespace vistrel
