// The main window's Win32 side in this process: what another process cannot read (fonts, class
// data), and the pictures the owner-drawn preview button paints.
#include "settings/MainWindow_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <uxtheme.h>

#include "settings/PreviewButton_win.h"

namespace vistrel {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// A 32-bit picture of one colour, and a canvas to paint on and read back.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    Fill(RGB(1, 2, 3));
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Fill(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    GdiFlush();
  }
  HDC Dc() const { return dc_; }
  // Detaches the picture for use as an image (the canvas keeps nothing selected).
  HBITMAP Release() {
    SelectObject(dc_, old_);
    old_ = nullptr;
    HBITMAP image = bitmap_;
    bitmap_ = nullptr;
    return image;
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    const std::uint32_t pixel = bits_[y * width_ + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // The columns and rows in which `colour` occurs: left, top, right, bottom (exclusive); all -1
  // when it does not occur.
  RECT Extent(COLORREF colour) const {
    RECT extent{-1, -1, -1, -1};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (At(x, y) != colour) continue;
        if (extent.left < 0 || x < extent.left) extent.left = x;
        if (extent.top < 0) extent.top = y;
        extent.right = std::max<LONG>(extent.right, x + 1);
        extent.bottom = y + 1;
      }
    }
    return extent;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

HBITMAP SolidImage(int width, int height, COLORREF colour) {
  Canvas picture(width, height);
  picture.Fill(colour);
  return picture.Release();
}

class MainWindowWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(window.Create());
  }
  MainWindowWin window{GetModuleHandleA(nullptr), nullptr};
};

TEST_F(MainWindowWinTest, EveryControlUsesTheDefaultGuiFontOnADialogFace) {
  const auto font = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  for (int control : {kAddButton, kRemoveButton, kIntervalLabel, kIntervalEndLabel, kIntervalComboBox, kApplyButton,
                      kDeactivateButton, kThemeList, kPreviewButton, kLogonSoundCheckBox}) {
    EXPECT_EQ(SendMessageA(window.Control(control), WM_GETFONT, 0, 0), font) << control;
  }
  EXPECT_EQ(SendMessageA(GetDlgItem(window.Handle(), kStatusBarId), WM_GETFONT, 0, 0), font);
  EXPECT_EQ(GetClassLongPtrA(window.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_FALSE(IsWindowVisible(window.Handle())) << "shown before start-up is complete";
}

// How far inside the edge the button clips its picture: 4 with visual styles, else 2.
int ExpectedInset(HWND button) {
  HTHEME theme = IsAppThemed() ? OpenThemeData(button, L"BUTTON") : nullptr;
  if (!theme) return 2;
  CloseThemeData(theme);
  return 4;
}

TEST_F(MainWindowWinTest, PreviewPictureIsCentredClippedPushedAndGreyed) {
  HWND button = window.Control(kPreviewButton);
  const int inset = ExpectedInset(button);
  HBITMAP small = SolidImage(51, 31, kRed);
  HBITMAP large = SolidImage(300, 300, kRed);
  struct Case {
    const char* name;
    HBITMAP image;
    UINT state;
    RECT red;  // where the picture shows, or all -1
    bool greyWhenDisabled = true;
  };
  const Case cases[] = {
      {"centred", small, 0, {42, 34, 93, 65}},
      {"pressed", small, ODS_SELECTED, {43, 35, 94, 66}},
      {"clipped inside the edge", large, 0, {inset, inset, 135 - inset, 100 - inset}},
      {"greyed", small, ODS_DISABLED, {-1, -1, -1, -1}},
      {"disabled, a theme pack's picture kept in colour", small, ODS_DISABLED, {42, 34, 93, 65}, false},
      {"no picture", nullptr, 0, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas face(135, 100);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = button;
    item.hDC = face.Dc();
    item.rcItem = {0, 0, 135, 100};
    item.itemState = c.state;
    DrawPreviewButton(item, c.image, c.greyWhenDisabled);
    const RECT red = face.Extent(kRed);
    EXPECT_EQ(red.left, c.red.left);
    EXPECT_EQ(red.top, c.red.top);
    EXPECT_EQ(red.right, c.red.right);
    EXPECT_EQ(red.bottom, c.red.bottom);
    if ((c.state & ODS_DISABLED) && c.greyWhenDisabled) {
      const COLORREF grey = face.At(67, 50);
      EXPECT_TRUE(GetRValue(grey) == GetGValue(grey) && GetGValue(grey) == GetBValue(grey));
      EXPECT_EQ(face.At(67, 50), face.At(50, 40)) << "the picture is not drawn in grey";
    }
  }
  DeleteObject(small);
  DeleteObject(large);
}

TEST_F(MainWindowWinTest, ButtonDrawsOnlyThePictureItHoldsNow) {
  HWND button = window.Control(kPreviewButton);
  Canvas face(135, 100);
  auto paint = [&] {
    face.Fill(RGB(1, 2, 3));
    SendMessageA(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(face.Dc()), PRF_CLIENT);
    return face.At(67, 50);
  };
  EnableWindow(button, TRUE);
  HBITMAP picture = SolidImage(135, 100, kRed);
  window.SetPreviewImage(picture);
  EXPECT_EQ(paint(), kRed);
  // The preview code hands over nothing before it releases its picture.
  window.SetPreviewImage(nullptr);
  DeleteObject(picture);
  EXPECT_NE(paint(), kRed);
}

// Rows given together go in without the list redrawing between them; it is left redrawing,
// so that a row added afterwards shows as before.
TEST_F(MainWindowWinTest, RowsGivenTogetherFollowTheRowsThereAndTheListRedrawsAgain) {
  window.Show();
  window.AppendRow("C:\\a.theme");
  window.AppendRows({"C:\\b.theme", "C:\\c.theme"});
  window.AppendRows({});
  ASSERT_EQ(window.RowCount(), 3);
  EXPECT_EQ(window.RowText(0), "C:\\a.theme");
  EXPECT_EQ(window.RowText(1), "C:\\b.theme");
  EXPECT_EQ(window.RowText(2), "C:\\c.theme");

  HWND list = window.Control(kThemeList);
  RECT dirty{};
  EXPECT_TRUE(GetUpdateRect(list, &dirty, FALSE)) << "the rows given together were not drawn";
  UpdateWindow(list);
  ASSERT_FALSE(GetUpdateRect(list, &dirty, FALSE));
  window.AppendRow("C:\\d.theme");
  EXPECT_TRUE(GetUpdateRect(list, &dirty, FALSE)) << "the list no longer redraws";
}

RECT InParent(HWND control) {
  RECT at{};
  GetWindowRect(control, &at);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&at), 2);
  return at;
}

LONG FontHeight(HWND control) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

void MoveToScale(HWND window, int dpi, RECT suggested) {
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The work area of this process until the end of the scope (under Wine 8 another process
// does not see it).
class ScopedWorkArea {
 public:
  explicit ScopedWorkArea(RECT area) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &previous_, 0);
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
  }
  ~ScopedWorkArea() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &previous_, 0); }
  ScopedWorkArea(const ScopedWorkArea&) = delete;
  ScopedWorkArea& operator=(const ScopedWorkArea&) = delete;

 private:
  RECT previous_{};
};

// The window goes into the work area, never under the taskbar: centred where it fits, at the
// work area's top left where it does not.
TEST(MainWindowWinPlacement, CentredInTheWorkAreaOrAtItsTopLeft) {
  struct Case { RECT workArea; bool fits; };
  const Case cases[] = {
      {{100, 50, 900, 700}, true},    // a taskbar on the left and one on top
      {{0, 0, 1024, 560}, false},     // too low: at the top left
      {{0, 40, 600, 500}, false},     // too small: at the top left
  };
  for (const Case& c : cases) {
    ScopedWorkArea area(c.workArea);
    MainWindowWin window{GetModuleHandleA(nullptr), nullptr};
    ASSERT_TRUE(window.Create());
    RECT outer{};
    GetWindowRect(window.Handle(), &outer);
    SCOPED_TRACE(std::to_string(outer.left) + "," + std::to_string(outer.top));
    const RECT& work = c.workArea;
    if (c.fits) {
      EXPECT_LE(std::abs((outer.left - work.left) - (work.right - outer.right)), 1);
      EXPECT_LE(std::abs((outer.top - work.top) - (work.bottom - outer.bottom)), 1);
    } else {
      EXPECT_EQ(outer.left, work.left);
      EXPECT_EQ(outer.top, work.top);
    }
    RECT client{};
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, 676) << "at 100 % the layout keeps its size";
  }
}

// Moved to a screen of another scale, the window takes its layout, font and preview size from
// the table at that scale, and back again.
TEST_F(MainWindowWinTest, MovedToAScreenAt150PercentItScalesItsLayoutAndBack) {
  // A work area that holds the window at 150 %.
  ScopedWorkArea large({0, 0, 1600, 1200});
  int previewResized = 0;
  window.OnPreviewResized([&] { ++previewResized; });
  HWND main = window.Handle();
  HWND add = window.Control(kAddButton);
  HWND list = window.Control(kThemeList);
  const LONG standardFont = FontHeight(add);

  MoveToScale(main, 144, {40, 30, 1100, 900});
  RECT client{}, outer{};
  GetClientRect(main, &client);
  GetWindowRect(main, &outer);
  EXPECT_EQ(client.right, 1014);
  EXPECT_EQ(client.bottom, 825);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  const RECT addAt = InParent(add);
  EXPECT_EQ(addAt.left, 803);
  EXPECT_EQ(addAt.top, 57);
  EXPECT_EQ(addAt.right, 989);
  EXPECT_EQ(addAt.bottom, 111);
  const RECT listAt = InParent(list);  // inside the list frame
  EXPECT_EQ(listAt.left, 23);
  EXPECT_EQ(listAt.right, 722);
  for (int control : {kAddButton, kIntervalLabel, kIntervalComboBox, kThemeList, kLogonSoundCheckBox}) {
    EXPECT_EQ(FontHeight(window.Control(control)), -MulDiv(8, 144, 72)) << control;  // 8 points
  }
  std::vector<int> edges(2);
  SendMessageA(GetDlgItem(main, kStatusBarId), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges.data()));
  EXPECT_EQ(edges, (std::vector<int>{75, 1010}));
  RECT listClient{};
  GetClientRect(list, &listClient);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), listClient.right);
  EXPECT_EQ(window.PreviewSize().cx, 203);
  EXPECT_EQ(window.PreviewSize().cy, 150);
  EXPECT_EQ(previewResized, 1);

  MoveToScale(main, 96, {40, 30, 700, 600});
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 676);
  EXPECT_EQ(client.bottom, 550);
  const RECT back = InParent(add);
  EXPECT_EQ(back.left, 535);
  EXPECT_EQ(back.right, 659);
  EXPECT_EQ(FontHeight(add), standardFont);
  EXPECT_EQ(SendMessageA(add, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
  EXPECT_EQ(window.PreviewSize().cx, 135);
  EXPECT_EQ(previewResized, 2);
}

// Moved to a screen at 150 % whose work area cannot hold the window at that scale, it takes
// the largest scale that fits there, and keeps the place it was moved to.
TEST_F(MainWindowWinTest, MovedToAScreenTooSmallForItsScaleItTakesOneThatFits) {
  ScopedWorkArea small({0, 0, 1024, 768});
  MoveToScale(window.Handle(), 144, {40, 0, 1100, 900});
  RECT client{}, outer{};
  GetClientRect(window.Handle(), &client);
  GetWindowRect(window.Handle(), &outer);
  EXPECT_EQ(client.right, 845);  // 125 %
  EXPECT_EQ(client.bottom, 688);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(window.PreviewSize().cx, 168);  // edges 663 and 831
}

}  // namespace
}  // namespace vistrel
