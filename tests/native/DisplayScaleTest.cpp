#include "settings/DisplayScale.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(DisplayScale, LengthsRoundToTheNearestPixelLikeMulDiv) {
  struct Case { int value; int dpi; int scaled; };
  const Case cases[] = {
      {535, 96, 535},  {0, 144, 0},     {535, 144, 803},  // 802.5: halves go away from zero
      {124, 144, 186}, {17, 144, 26},   {-3, 144, -5},    {-2, 144, -3},
      {5, 120, 6},     {6, 120, 8},     {100, 120, 125},  {135, 192, 270},
      {462, 168, 809}, {676, 0, 676},   {676, -1, 676},   // no DPI known: the standard scale
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
  }
  EXPECT_EQ(ScaleToDpi(1000000000, 192), 2000000000) << "no overflow on the way";
}

TEST(DisplayScale, FontHeightsGoThroughWholePoints) {
  struct Case { int height; int from; int to; int scaled; };
  const Case cases[] = {
      {-11, 96, 96, -11},  {-11, 96, 144, -16}, {-11, 96, 120, -13}, {-11, 96, 192, -21},
      {-16, 144, 96, -11}, {-12, 96, 144, -18}, {13, 96, 144, 20},   {0, 96, 144, 0},
      {-11, 0, 144, -16},  // no DPI known: the standard scale
      {-13, 120, 120, -13}, {-13, 120, 144, -16}, {-17, 144, 144, -16}, {-22, 192, 192, -21},
      {-19, 168, 168, -19}, {-13, 96, 96, -13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontHeightForDpi(c.height, c.from, c.to), c.scaled) << c.height << " " << c.from << "->" << c.to;
  }
}

TEST(DisplayScale, RectanglesScaleByTheirEdges) {
  // The add button and the list frame of the main window; at 96 DPI nothing moves.
  EXPECT_EQ(ScaleRect({535, 38, 124, 36}, 96), (LayoutRect{535, 38, 124, 36}));
  EXPECT_EQ(ScaleRect({535, 38, 124, 36}, 144), (LayoutRect{803, 57, 186, 54}));
  EXPECT_EQ(ScaleRect({17, 16, 502, 428}, 144), (LayoutRect{26, 24, 753, 642}));
  // Edges, not sizes: two controls that touch in the table still touch (x 1 + 1 = 2).
  const LayoutRect left = ScaleRect({1, 0, 1, 1}, 144);
  const LayoutRect right = ScaleRect({2, 0, 1, 1}, 144);
  EXPECT_EQ(left.x + left.width, right.x);
  EXPECT_EQ(ScaleRect({530, 140, 135, 100}, 120), (LayoutRect{663, 175, 168, 125}));
}

TEST(DisplayScale, StatusFieldEdges) {
  EXPECT_EQ(ScaledFieldEdges({50, 623}, 96), (std::vector<int>{50, 673}));
  EXPECT_EQ(ScaledFieldEdges({50, 623}, 144), (std::vector<int>{75, 1010}));
  EXPECT_EQ(ScaledFieldEdges({50, -1}, 144), (std::vector<int>{75, -1}));
  EXPECT_TRUE(ScaledFieldEdges({}, 144).empty());
}

TEST(DisplayScale, LastColumnMakesRoomForTheVerticalBar) {
  // The theme list's one column fills the list: beside a 17-pixel bar it loses all of it.
  EXPECT_EQ(LastColumnWidth(462, 0, 462, false), 462);
  EXPECT_EQ(LastColumnWidth(462, 0, 445, true), 445);
  // The wallpaper list's "Typ" column after "Name" (300): the 5 pixels to spare make up part
  // of the bar.
  EXPECT_EQ(LastColumnWidth(50, 300, 355, false), 50);
  EXPECT_EQ(LastColumnWidth(50, 300, 338, true), 38);
  EXPECT_EQ(LastColumnWidth(50, 300, 400, true), 50) << "never wider than the table";
  EXPECT_EQ(LastColumnWidth(50, 300, 280, true), 0);
}

TEST(DisplayScale, WindowsFitTheWorkAreaAtTheLargestScaleThatFits) {
  // The main window (client 676 x 550) in a frame as Windows 10 draws it: 8 pixels each side
  // and a 23-pixel caption at 100 %, scaled.
  const auto mainWindow = [](int dpi) {
    return OuterSize{ScaleToDpi(676, dpi) + 2 * ScaleToDpi(8, dpi),
                     ScaleToDpi(550, dpi) + ScaleToDpi(23, dpi) + 2 * ScaleToDpi(8, dpi)};
  };
  struct Case { const char* screen; LayoutRect workArea; int monitorDpi; WindowFit fit; };
  const Case cases[] = {
      // 1038 wide at 150 %, 737 high at 125 %: only 100 % fits above the taskbar.
      {"1024x768 at 150 %", {0, 0, 1024, 728}, 144, {96, 166, 69}},
      {"1366x768 at 125 %", {0, 0, 1366, 728}, 120, {96, 337, 69}},
      // 1178 high at 200 %, 1031 at 175 %.
      {"1920x1080 at 200 %", {0, 0, 1920, 1040}, 192, {168, 354, 4}},
      {"1920x1080 at 175 %, taskbar 70", {0, 0, 1920, 1010}, 168, {144, 441, 63}},
      {"2560x1440 at 100 %", {0, 0, 2560, 1400}, 96, {96, 934, 405}},
      {"taskbar on the left", {62, 0, 1858, 1080}, 96, {96, 645, 245}},
      {"left of the primary screen", {-2880, 0, 2880, 1560}, 144, {144, -1959, 338}},
      // Too low even at 100 %: at the top left.
      {"800x600", {0, 0, 800, 560}, 96, {96, 0, 0}},
      {"640x480, taskbar on top", {0, 30, 640, 450}, 120, {96, 0, 30}},
      {"unknown scale", {0, 0, 1024, 768}, 0, {96, 166, 89}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitWindow(c.workArea, c.monitorDpi, mainWindow), c.fit) << c.screen;
  }
  // No step below 100 %: a screen at 72 dpi keeps its own.
  EXPECT_EQ(FitWindow({0, 0, 300, 200}, 72, mainWindow).dpi, 72);
}

}  // namespace
}  // namespace vistrel
