/*
 * Measures a window's display scale and frame through user32 calls looked up at run time, falling
 * back to the system-wide scale where they are missing. SizeWindowForClient sizes the window and
 * then corrects the size by the client area it really got. FitWindowToMonitor passes it to
 * FitWindow as the measure of each scale tried, so the window is resized once per scale and then
 * at the chosen one.
 */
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
  // Looks only in the module already loaded, so nothing is loaded here; a missing export gives
  // nullptr.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // No screen DC or a zero reading counts as 96.
  return dpi > 0 ? dpi : kStandardDpi;
}

int WindowDpi(HWND window) {
  // Looked up once, on first use; a missing function, null window or zero result falls back to
  // SystemDpi.
  static auto* const getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi) {
  static auto* const adjust = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  // Where the call is missing or fails, the plain call measures at the system scale instead of
  // `dpi`.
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
  // Example: asked for 676x550 and got 670x544, the frame grows by 6 each way and the window is
  // sized again.
  frame.cx += client.cx - got.right;
  frame.cy += client.cy - got.bottom;
  SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy, kSizeOnly);
}

LayoutRect MonitorWorkArea(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  // The primary screen's work area as the system parameters hold it (where the shell sets it
  // with SPI_SETWORKAREA; Windows reports the same through the monitor, Wine 8 only here).
  if (!monitor || !GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  }
  const RECT& work = info.rcWork;
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

int FitWindowToMonitor(HWND window, HWND monitorOf, SIZE client, DWORD style, DWORD extendedStyle, int monitorDpi,
                       SIZE& frame, bool place) {
  // Each size is measured on the window itself (still hidden), frame included as drawn.
  const auto outerSizeAt = [&](int dpi) {
    SizeWindowForClient(window, {ScaleToDpi(client.cx, dpi), ScaleToDpi(client.cy, dpi)}, style, extendedStyle, dpi,
                        frame);
    return OuterSize{static_cast<int>(frame.cx), static_cast<int>(frame.cy)};
  };
  const WindowFit fit = FitWindow(MonitorWorkArea(monitorOf ? monitorOf : window), monitorDpi, outerSizeAt);
  // Sizes the window once more at the chosen scale, so that the window and `frame` match the
  // returned dpi.
  outerSizeAt(fit.dpi);
  if (place) SetWindowPos(window, nullptr, fit.x, fit.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return fit.dpi;
}

void AllowFrameSize(MINMAXINFO& limits, SIZE frame) {
  // Only raises the limits, so a frame larger than the screen is allowed.
  if (limits.ptMaxTrackSize.x < frame.cx) limits.ptMaxTrackSize.x = frame.cx;
  if (limits.ptMaxTrackSize.y < frame.cy) limits.ptMaxTrackSize.y = frame.cy;
}

int SystemMetricForDpi(int index, int dpi) {
  static auto* const metric = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (metric) return metric(index, static_cast<UINT>(dpi));
  // Scales the system-scale metric with MulDiv rounding: 17 at 96 DPI becomes 25.5, rounded to 26,
  // at 144.
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

bool HasVerticalScrollBar(HWND window) {
  return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) != 0;
}

}  // namespace vistrel
