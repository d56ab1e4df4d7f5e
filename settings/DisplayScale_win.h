#pragma once
// The display scale of a window and the system measures at that scale. The calls for this came
// with Windows 10 (1607): they are looked up at run time, and where they are missing the
// system-wide scale stands in, which is what those systems use for every window.
#include <windows.h>

#include "settings/DisplayScale.h"

namespace vistrel {

// Dots per inch of the monitor the window is on, as the window is drawn (96 at 100 %).
int WindowDpi(HWND window);
// The scale of the whole system: the one the stock fonts and GetSystemMetrics are made for.
int SystemDpi();

// AdjustWindowRectEx at `dpi`.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi);
// Sizes `window` so that its client area is `client` at `dpi`, keeping its position. The outer
// size comes from AdjustWindowRectExForDpi and is then corrected by the client area the window
// really got (Wine draws frames at the system's scale, whatever the window's). `frame` holds
// the outer size asked for during each change, for WM_GETMINMAXINFO, and the final one after.
void SizeWindowForClient(HWND window, SIZE client, DWORD style, DWORD extendedStyle, int dpi, SIZE& frame);
// Lets a window of fixed size `frame` be larger than the screen (WM_GETMINMAXINFO).
void AllowFrameSize(MINMAXINFO& limits, SIZE frame);

// The work area (the screen without the taskbar) of the monitor that `window` is on, or of the
// monitor nearest to it.
LayoutRect MonitorWorkArea(HWND window);
// Gives a fixed-size window with client area `client` (96-DPI pixels) the scale and place of
// FitWindow on the monitor of `monitorOf` (the window itself, or its owner), at the monitor's
// scale `monitorDpi`; without `place`, the window keeps its position (it is being moved).
// Returns the dpi its layout is to be made for; `frame` as above.
int FitWindowToMonitor(HWND window, HWND monitorOf, SIZE client, DWORD style, DWORD extendedStyle, int monitorDpi,
                       SIZE& frame, bool place = true);

// GetSystemMetrics at `dpi` (SM_CXVSCROLL, ...).
int SystemMetricForDpi(int index, int dpi);

// Whether the window shows its vertical scroll bar now.
bool HasVerticalScrollBar(HWND window);

}  // namespace vistrel
