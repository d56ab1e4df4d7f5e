#include "settings/DisplayScale_win.h"

#include "settings/DisplayScale.h"

namespace vistrel {
namespace {

using GetDpiForWindowFunction = UINT WINAPI(HWND);
using AdjustWindowRectExForDpiFunction = BOOL WINAPI(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFunction = int WINAPI(int, UINT);

// user32 is always loaded; a function it lacks is simply not there.
template <typename Function>
Function* User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kStandardDpi;
}

int WindowDpi(HWND window) {
  static auto* const getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi) {
  static auto* const adjust = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  if (adjust && adjust(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi))) return;
  AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
}

void SizeWindowForClient(HWND window, SIZE client, DWORD style, DWORD extendedStyle, int dpi, SIZE& frame) {
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectForDpi(outer, style, extendedStyle, dpi);
  frame = {outer.right - outer.left, outer.bottom - outer.top};
  constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy, kSizeOnly);
  RECT got{};
  GetClientRect(window, &got);
  if (got.right == client.cx && got.bottom == client.cy) return;
  frame.cx += client.cx - got.right;
  frame.cy += client.cy - got.bottom;
  SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy, kSizeOnly);
}

void AllowFrameSize(MINMAXINFO& limits, SIZE frame) {
  if (limits.ptMaxTrackSize.x < frame.cx) limits.ptMaxTrackSize.x = frame.cx;
  if (limits.ptMaxTrackSize.y < frame.cy) limits.ptMaxTrackSize.y = frame.cy;
}

int SystemMetricForDpi(int index, int dpi) {
  static auto* const metric = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (metric) return metric(index, static_cast<UINT>(dpi));
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

bool HasVerticalScrollBar(HWND window) {
  return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) != 0;
}

}  // namespace vistrel
