#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "common/Cp1252Wide_win.h"

namespace vistrel::e2e {
namespace {

constexpr std::size_t kTextRoom = 4096;

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// The file-name box of the open-file dialog: an edit inside a combo box on newer systems.
HWND FileNameEdit(HWND dialog) {
  for (int id : {cmb13, edt1}) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) continue;
    const std::string kind = ClassName(control);
    if (kind == "Edit") return control;
    if (kind == WC_COMBOBOXEXA) return reinterpret_cast<HWND>(SendMessageA(control, CBEM_GETEDITCONTROL, 0, 0));
    if (HWND edit = FindWindowExA(control, nullptr, "Edit", nullptr)) return edit;
  }
  return nullptr;
}

}  // namespace

RemoteMemory::RemoteMemory(HWND windowOfProcess, std::size_t size) : size_(size) {
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProcessOf(windowOfProcess));
  if (process_) base_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteMemory::~RemoteMemory() {
  if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
  if (process_) CloseHandle(process_);
}

void RemoteMemory::Write(const void* data, std::size_t size, std::size_t offset) {
  if (base_ && offset + size <= size_) {
    WriteProcessMemory(process_, static_cast<char*>(base_) + offset, data, size, nullptr);
  }
}

void RemoteMemory::Read(void* data, std::size_t size, std::size_t offset) const {
  if (base_ && offset + size <= size_) {
    ReadProcessMemory(process_, static_cast<char*>(base_) + offset, data, size, nullptr);
  }
}

std::string RemoteMemory::ReadText(std::size_t offset, std::size_t maxSize) const {
  std::string text(maxSize, '\0');
  Read(text.data(), maxSize, offset);
  text.resize(std::min(text.find('\0'), maxSize));
  return text;
}

std::string RemoteMemory::ReadWideText(std::size_t offset, std::size_t maxCharacters) const {
  std::wstring text(maxCharacters, L'\0');
  Read(text.data(), maxCharacters * sizeof(wchar_t), offset);
  text.resize(std::min(text.find(L'\0'), maxCharacters));
  return ComparableCp1252FromWide(text);
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::vector<std::string> ListViewRows(HWND list) { return ListViewColumnTexts(list, 0); }

std::vector<int> ListViewSelectedRows(HWND list) {
  std::vector<int> rows;
  int row = -1;
  while ((row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) != -1) {
    rows.push_back(row);
  }
  return rows;
}

void ListViewSelect(HWND list, const std::vector<int>& rows) {
  RemoteMemory memory(list, sizeof(LVITEMA));
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  memory.Write(&item, sizeof item);
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), memory.Address());
  for (int row : rows) {
    item.state = LVIS_SELECTED;
    memory.Write(&item, sizeof item);
    SendMessageA(list, LVM_SETITEMSTATE, row, memory.Address());
  }
}

std::string ListViewColumnText(HWND list, int column) {
  RemoteMemory memory(list, sizeof(LVCOLUMNW) + kTextRoom * sizeof(wchar_t));
  LVCOLUMNW header{};
  header.mask = LVCF_TEXT;
  header.pszText = reinterpret_cast<wchar_t*>(memory.Address(sizeof header));
  header.cchTextMax = static_cast<int>(kTextRoom);
  memory.Write(&header, sizeof header);
  if (!SendMessageW(list, LVM_GETCOLUMNW, column, memory.Address())) return {};
  return memory.ReadWideText(sizeof header, kTextRoom);
}

RECT ListViewRowRect(HWND list, int row) {
  RemoteMemory memory(list, sizeof(RECT));
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  memory.Write(&rect, sizeof rect);
  SendMessageA(list, LVM_GETITEMRECT, row, memory.Address());
  memory.Read(&rect, sizeof rect);
  return rect;
}

StatusField StatusBarField(HWND bar, int field) {
  const LRESULT lengthAndType = SendMessageW(bar, SB_GETTEXTLENGTHW, field, 0);
  RemoteMemory memory(bar, kTextRoom * sizeof(wchar_t));
  SendMessageW(bar, SB_GETTEXTW, field, memory.Address());
  return {memory.ReadWideText(0, kTextRoom), HIWORD(lengthAndType)};
}

std::vector<int> StatusBarEdges(HWND bar) {
  int edges[16] = {};
  RemoteMemory memory(bar, sizeof edges);
  const int count = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 16, memory.Address()));
  memory.Read(edges, sizeof edges);
  return std::vector<int>(edges, edges + std::clamp(count, 0, 16));
}

std::vector<std::string> ComboBoxItems(HWND combo) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring wide(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(wide.find(L'\0'));
    items.push_back(ComparableCp1252FromWide(wide));
  }
  return items;
}

void ComboBoxChoose(HWND combo, int index) {
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  const WPARAM command = MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE);
  SendMessageA(GetParent(combo), WM_COMMAND, command, reinterpret_cast<LPARAM>(combo));
}

std::vector<Tool> TooltipTools(HWND tooltip) {
  std::vector<Tool> tools;
  const int count = static_cast<int>(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  RemoteMemory memory(tooltip, sizeof(TOOLINFOW) + kTextRoom * sizeof(wchar_t));
  for (int i = 0; i < count; ++i) {
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.lpszText = reinterpret_cast<wchar_t*>(memory.Address(sizeof tool));
    memory.Write(&tool, sizeof tool);
    if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, i, memory.Address())) continue;
    memory.Read(&tool, sizeof tool);
    const HWND window = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : tool.hwnd;
    tools.push_back({window, memory.ReadWideText(sizeof tool, kTextRoom)});
  }
  return tools;
}

bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(20);
  }
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void PostClick(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void AnswerMessageBox(HWND box, int buttonId) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
  // Until the box is gone: on a busy machine a look for the next box could otherwise find this one.
  WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, std::chrono::seconds(30));
}

HWND WaitForTitledWindow(DWORD processId, const std::string& title, Milliseconds timeout) {
  return WaitForWindow(processId, [&](HWND window) { return WindowText(window) == title; }, timeout);
}

HWND WaitForListedWallpaperDialog(DWORD processId, Milliseconds timeout) {
  HWND dialog = WaitForTitledWindow(processId, "Wallpapers", timeout);
  // The panel (201) holds "OK" (205).
  const auto listed = [&] { return IsWindowEnabled(GetDlgItem(GetDlgItem(dialog, 201), 205)) != FALSE; };
  return dialog && WaitUntil(listed, timeout) ? dialog : nullptr;
}

std::vector<std::string> OpenFileDialogTypes(HWND dialog) { return ComboBoxItems(GetDlgItem(dialog, cmb1)); }

void OpenFileDialogChoose(HWND dialog, const std::string& names) {
  OpenFileDialogChoose(dialog, WideFromCp1252(names));
}

void OpenFileDialogChoose(HWND dialog, const std::wstring& names) {
  HWND edit = FileNameEdit(dialog);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names.c_str()));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

std::string OpenFileDialogFolder(HWND dialog) {
  // The dialog answers in the character width it was opened with (a path's second character
  // is never NUL in 8-bit text).
  RemoteMemory memory(dialog, kTextRoom * sizeof(wchar_t));
  SendMessageA(dialog, CDM_GETFOLDERPATH, kTextRoom, memory.Address());
  std::wstring wide(kTextRoom, L'\0');
  memory.Read(wide.data(), kTextRoom * sizeof(wchar_t));
  const auto* bytes = reinterpret_cast<const char*>(wide.data());
  if (bytes[0] == '\0' || bytes[1] != '\0') return memory.ReadText(0, kTextRoom);
  wide.resize(wide.find(L'\0'));
  char text[kTextRoom] = "";
  WideCharToMultiByte(1252, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
  return text;
}

void OpenFileDialogCancel(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

std::vector<std::string> ListViewColumnTexts(HWND list, int column) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<std::string> texts;
  RemoteMemory memory(list, sizeof(LVITEMW) + kTextRoom * sizeof(wchar_t));
  for (int row = 0; row < count; ++row) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(memory.Address(sizeof item));
    item.cchTextMax = static_cast<int>(kTextRoom);
    memory.Write(&item, sizeof item);
    SendMessageW(list, LVM_GETITEMTEXTW, row, memory.Address());
    texts.push_back(memory.ReadWideText(sizeof item, kTextRoom));
  }
  return texts;
}

std::vector<bool> ListViewTicks(HWND list) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<bool> ticks;
  for (int row = 0; row < count; ++row) {
    const auto state = SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK);
    ticks.push_back(((state & LVIS_STATEIMAGEMASK) >> 12) == 2);
  }
  return ticks;
}

void PostLeftClick(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageA(window, WM_LBUTTONUP, 0, where);
}

void ListViewClickCheckBox(HWND list, int row) {
  const RECT bounds = ListViewRowRect(list, row);
  const LONG y = (bounds.top + bounds.bottom) / 2;
  RemoteMemory memory(list, sizeof(LVHITTESTINFO));
  auto onCheckBox = [&](LONG x) {
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    memory.Write(&hit, sizeof hit);
    SendMessageA(list, LVM_HITTEST, 0, memory.Address());
    memory.Read(&hit, sizeof hit);
    // (LVHT_ONITEM, all three bits, only says "somewhere on the row".)
    return hit.iItem == row && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON;
  };
  // The check box sits at the left end of the row; click the middle of it, since the edges of
  // the hit test and of the list's own click handling need not agree.
  LONG first = bounds.left;
  while (first < bounds.left + 40 && !onCheckBox(first)) ++first;
  LONG last = first;
  while (last < bounds.left + 40 && onCheckBox(last + 1)) ++last;
  if (onCheckBox(first)) PostLeftClick(list, {(first + last) / 2, y});
}

void ListViewClickRow(HWND list, int row) {
  RemoteMemory memory(list, sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof label);
  SendMessageA(list, LVM_GETITEMRECT, row, memory.Address());
  memory.Read(&label, sizeof label);
  PostLeftClick(list, {(label.left + label.right) / 2, (label.top + label.bottom) / 2});
}

std::vector<std::string> FolderDialogTexts(HWND dialog) {
  std::vector<std::string> texts;
  for (HWND child : ChildWindows(dialog)) {
    if (ClassName(child) == "Static") texts.push_back(WindowText(child));
  }
  return texts;
}

namespace {

std::string TreeItemText(HWND tree, HTREEITEM handle) {
  RemoteMemory memory(tree, sizeof(TVITEMW) + kTextRoom * sizeof(wchar_t));
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = handle;
  item.pszText = reinterpret_cast<wchar_t*>(memory.Address(sizeof item));
  item.cchTextMax = static_cast<int>(kTextRoom);
  memory.Write(&item, sizeof item);
  if (!SendMessageW(tree, TVM_GETITEMW, 0, memory.Address())) return {};
  return memory.ReadWideText(sizeof item, kTextRoom);
}

HTREEITEM TreeNext(HWND tree, UINT relation, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

}  // namespace

std::string FolderDialogSelection(HWND dialog) {
  HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
  HTREEITEM selected = tree ? TreeNext(tree, TVGN_CARET, nullptr) : nullptr;
  return selected ? TreeItemText(tree, selected) : std::string();
}

bool FolderDialogChooseBeside(HWND dialog, const std::string& name) {
  HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
  HTREEITEM selected = tree ? TreeNext(tree, TVGN_CARET, nullptr) : nullptr;
  HTREEITEM parent = selected ? TreeNext(tree, TVGN_PARENT, selected) : nullptr;
  if (!parent) return false;
  for (HTREEITEM item = TreeNext(tree, TVGN_CHILD, parent); item; item = TreeNext(tree, TVGN_NEXT, item)) {
    if (TreeItemText(tree, item) != name) continue;
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (TreeNext(tree, TVGN_CARET, nullptr) != item) return false;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
  }
  return false;
}

bool IsAtScale(const RECT& at, int dpi, int x, int y, int width, int height) {
  const auto onEdge = [dpi](LONG edge, int tableEdge) { return std::abs(edge - MulDiv(tableEdge, dpi, 96)) <= 1; };
  return onEdge(at.left, x) && onEdge(at.top, y) && onEdge(at.right, x + width) && onEdge(at.bottom, y + height);
}

}  // namespace vistrel::e2e
