#include "settings/WindowClasses_win.h"

#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"

namespace vistrel {
namespace {

LRESULT CALLBACK ContainerProc(HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
      return SendMessageW(GetParent(container), message, wParam, lParam);
    default:
      return DefWindowProcW(container, message, wParam, lParam);
  }
}

}  // namespace

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void FocusMemory::OnActivate(HWND window, WPARAM wParam, HWND fallback) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window, focus)) saved_ = focus;
    return;
  }
  if (HIWORD(wParam)) return;  // minimized: nothing to type into
  HWND target = saved_;
  if (!target || !IsWindow(target) || !IsChild(window, target) || !IsWindowEnabled(target) ||
      !IsWindowVisible(target)) {
    target = fallback;
  }
  if (target) SetFocus(target);
}

void MoveFocus(HWND window, WPARAM target, LPARAM handle) {
  HWND next = LOWORD(handle) ? reinterpret_cast<HWND>(target)
                             : GetNextDlgTabItem(window, GetFocus(), target != 0 ? TRUE : FALSE);
  if (next) SetFocus(next);
}

ScaledGuiFont::~ScaledGuiFont() {
  if (made_) DeleteObject(made_);
  if (previous_) DeleteObject(previous_);
}

HFONT ScaledGuiFont::ForDpi(int dpi) {
  if (previous_) DeleteObject(previous_);
  previous_ = made_;
  made_ = nullptr;
  const int systemDpi = SystemDpi();
  LOGFONTW font{};
  if (GetObjectW(GuiFont(), sizeof font, &font) != sizeof font) return Get();
  // The stock font is made for the system's scale, by Wine not always at a whole size in points.
  const int height = FontHeightForDpi(font.lfHeight, systemDpi, dpi);
  if (height != font.lfHeight) {
    font.lfHeight = height;
    font.lfWidth = MulDiv(font.lfWidth, dpi, systemDpi);
    made_ = CreateFontIndirectW(&font);
  }
  return Get();
}

void RegisterFaceWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HICON icon) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

void RegisterContainerClass(HINSTANCE instance, const wchar_t* name) {
  RegisterFaceWindowClass(instance, name, ContainerProc, nullptr);
}

}  // namespace vistrel
