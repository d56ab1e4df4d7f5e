#pragma once
// The settings program's layout tables are in pixels of the standard display scale (96 dots per
// inch). On a screen at another scale every length is taken to that scale, so that the windows
// keep their look and stay sharp instead of being stretched by the system; at 96 DPI nothing
// changes, pixel for pixel.
#include <functional>
#include <vector>

namespace vistrel {

inline constexpr int kStandardDpi = 96;

// `value` (a length or coordinate at 96 DPI) at `dpi`, rounded to the nearest pixel, halves
// away from zero (the rounding of the system's MulDiv). A dpi below 1 counts as 96.
int ScaleToDpi(int value, int dpi);

// A font height (a LOGFONT lfHeight, in pixels; negative: the character height) made for
// `fromDpi`, for `toDpi`. Taken through the font's size in whole points, as Windows makes its
// fonts for each scale: 8 points are 11 pixels at 96 DPI and 16, not 16.5 rounded to 17, at 144.
// A height between two sizes in points counts as the smaller one (Wine makes its 8-point stock
// font 17 pixels high at 144 DPI).
int FontHeightForDpi(int height, int fromDpi, int toDpi);

// A rectangle by its position and size, as the layout tables give it.
struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// The table rectangle at `dpi`. Its edges are scaled, not its size, so that controls that touch
// or line up in the table still do.
LayoutRect ScaleRect(const LayoutRect& rect, int dpi);

// The right edges of status-bar fields from their widths at 96 DPI (-1 stays "to the end").
std::vector<int> ScaledFieldEdges(const std::vector<int>& widths, int dpi);

// The width of a list's last column: the table's width without a vertical scroll bar; while the
// bar shows, narrower by as much of the bar's width as the columns cannot spare, so that no
// horizontal bar is needed. `otherColumns` is the width of the columns before it, `clientWidth`
// the list's inner width beside the bar. Never below 0.
int LastColumnWidth(int tableWidth, int otherColumns, int clientWidth, bool verticalBarShown);

// Where a fixed-size window goes on its monitor, and at which scale its layout is made.
struct WindowFit {
  int dpi = kStandardDpi;
  int x = 0;
  int y = 0;
  bool operator==(const WindowFit&) const = default;
};

// The outer size of a window (frame included) with its layout made at a dpi.
struct OuterSize {
  int width = 0;
  int height = 0;
};

// A window too large for the work area at the monitor's scale is laid out at the largest scale
// that fits, in steps of 25 % (24 dpi), down to 100 %; a monitor at 100 % or less keeps its
// own. It is centred in the work area; one too large even then (only possible at 100 %) starts
// at the work area's top left, so that the title bar and the top left of the layout are always
// reachable and nothing lies under the taskbar.
WindowFit FitWindow(const LayoutRect& workArea, int monitorDpi, const std::function<OuterSize(int dpi)>& outerSizeAt);

}  // namespace vistrel
