#include "settings/DisplayScale.h"

#include <algorithm>
#include <cstdint>

namespace vistrel {

int ScaleToDpi(int value, int dpi) {
  if (dpi < 1) dpi = kStandardDpi;
  const std::int64_t product = std::int64_t{value} * dpi;
  const std::int64_t half = kStandardDpi / 2;
  const std::int64_t scaled = product >= 0 ? (product + half) / kStandardDpi : -((-product + half) / kStandardDpi);
  return static_cast<int>(scaled);
}

int FontHeightForDpi(int height, int fromDpi, int toDpi) {
  if (fromDpi < 1) fromDpi = kStandardDpi;
  if (toDpi < 1) toDpi = kStandardDpi;
  constexpr int kPointsPerInch = 72;
  const std::int64_t magnitude = height < 0 ? -std::int64_t{height} : height;
  // The nearest whole number of points, halves down.
  const std::int64_t points = (2 * magnitude * kPointsPerInch + fromDpi - 1) / (2 * std::int64_t{fromDpi});
  const auto pixels = static_cast<int>((points * toDpi + kPointsPerInch / 2) / kPointsPerInch);
  return height < 0 ? -pixels : pixels;
}

LayoutRect ScaleRect(const LayoutRect& rect, int dpi) {
  const int left = ScaleToDpi(rect.x, dpi);
  const int top = ScaleToDpi(rect.y, dpi);
  return {left, top, ScaleToDpi(rect.x + rect.width, dpi) - left, ScaleToDpi(rect.y + rect.height, dpi) - top};
}

std::vector<int> ScaledFieldEdges(const std::vector<int>& widths, int dpi) {
  std::vector<int> edges;
  int right = 0;
  for (int width : widths) {
    if (width < 0) {
      edges.push_back(-1);
      continue;
    }
    right += width;
    edges.push_back(ScaleToDpi(right, dpi));
  }
  return edges;
}

int LastColumnWidth(int tableWidth, int otherColumns, int clientWidth, bool verticalBarShown) {
  if (!verticalBarShown) return std::max(0, tableWidth);
  return std::max(0, std::min(tableWidth, clientWidth - otherColumns));
}

namespace {

constexpr int kScaleStep = kStandardDpi / 4;

bool Fits(const OuterSize& size, const LayoutRect& area) {
  return size.width <= area.width && size.height <= area.height;
}

}  // namespace

WindowFit FitWindow(const LayoutRect& workArea, int monitorDpi, const std::function<OuterSize(int dpi)>& outerSizeAt) {
  if (monitorDpi < 1) monitorDpi = kStandardDpi;
  int dpi = monitorDpi;
  OuterSize size = outerSizeAt(dpi);
  // The steps below the monitor's own scale are the ones Windows offers (125 %, 150 %, ...).
  int next = (monitorDpi - 1) / kScaleStep * kScaleStep;
  while (!Fits(size, workArea) && dpi > kStandardDpi && next >= kStandardDpi) {
    dpi = next;
    next -= kScaleStep;
    size = outerSizeAt(dpi);
  }
  // A window too large even at 100 % starts at the work area's top left, so that its title bar
  // and its left edge, where the reading starts, stay on the screen.
  if (!Fits(size, workArea)) return {dpi, workArea.x, workArea.y};
  return {dpi, workArea.x + (workArea.width - size.width) / 2, workArea.y + (workArea.height - size.height) / 2};
}

}  // namespace vistrel
