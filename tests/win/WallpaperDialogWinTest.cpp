// The wallpaper dialog's window in this process: what another process cannot see (fonts, the
// colours a row is drawn in) and the list view's rows, ticks and selection as the logic uses them.
#include "settings/WallpaperDialogWindow_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace vistrel {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The colours of the pixels that `window` paints for itself into a 32-bit canvas, by row of
// pixels.
class Picture {
 public:
  explicit Picture(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    pixels_.assign(bits, bits + static_cast<std::size_t>(width_) * height_);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  // The colours that occur inside `area` (right and bottom exclusive).
  std::set<COLORREF> Colours(const RECT& area) const {
    std::set<COLORREF> colours;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height_); ++y) {
      for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width_); ++x) {
        const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
        colours.insert(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    }
    return colours;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

class WallpaperDialogWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(window.Create());
  }
  HWND Control(int id) const { return GetDlgItem(GetDlgItem(window.Handle(), kWallpaperPanelId), id); }
  // Where a row's texts are drawn: from its label to its end, inside the grid lines (the check
  // box, drawn in the system's colours, lies before the label).
  RECT RowTextArea(int row) const {
    RECT bounds{}, label{};
    bounds.left = LVIR_BOUNDS;
    label.left = LVIR_LABEL;
    SendMessageA(Control(kWallpaperFileListId), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    SendMessageA(Control(kWallpaperFileListId), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    return {label.left, bounds.top + 1, bounds.right, bounds.bottom - 1};
  }

  std::vector<WallpaperDialogEvent> events;
  WallpaperDialogWindowWin window{GetModuleHandleA(nullptr), nullptr,
                                  [this](WallpaperDialogEvent event) { events.push_back(event); }};
};

TEST_F(WallpaperDialogWinTest, ControlsUseTheDefaultGuiFontAndStartHidden) {
  const auto font = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  for (int id : {kWallpaperFolderListId, kWallpaperFileListId, kWallpaperSelectAllId, kWallpaperOkId,
                 kWallpaperCancelId}) {
    EXPECT_EQ(SendMessageA(Control(id), WM_GETFONT, 0, 0), font) << id;
  }
  EXPECT_EQ(GetClassLongPtrA(window.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_FALSE(IsWindowVisible(window.Handle())) << "shown before it was filled";
  // Closed at the height of the layout, open with room for both entries.
  HWND folders = Control(kWallpaperFolderListId);
  RECT closed{}, dropped{};
  GetWindowRect(folders, &closed);
  EXPECT_EQ(closed.bottom - closed.top, 20);
  SendMessageA(folders, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_GE(dropped.bottom - dropped.top - 20, 2 * SendMessageA(folders, CB_GETITEMHEIGHT, 0, 0));
}

TEST_F(WallpaperDialogWinTest, StandardRowIsDrawnInGreyAndFileRowsInTheListsColour) {
  window.AppendRow({"img0  (Standard)", "JPG"}, true);
  window.AppendRow({"Berg", "JPG"}, false);
  window.SetRowTicked(0, true);
  const Picture picture(Control(kWallpaperFileListId));
  const std::set<COLORREF> standardColours = picture.Colours(RowTextArea(0));
  const std::set<COLORREF> fileColours = picture.Colours(RowTextArea(1));
  EXPECT_TRUE(standardColours.count(kGrey)) << "the standard row's text is not grey";
  EXPECT_FALSE(standardColours.count(kBlack));
  EXPECT_TRUE(fileColours.count(kBlack)) << "a file row's text is not black";
  EXPECT_FALSE(fileColours.count(kGrey));
}

TEST_F(WallpaperDialogWinTest, RowsTicksSelectionAndFolderEntries) {
  window.ShowFolder("D:\\Bilder\\");
  window.AppendRow({"img0  (Standard)", "JPG"}, true);
  window.AppendRow({"Berg", "JPG"}, false);
  window.AppendRow({"See", "JPEG"}, false);
  EXPECT_EQ(window.RowCount(), 3);
  EXPECT_FALSE(window.IsRowTicked(1)) << "a new row is ticked";
  window.SetRowTicked(2, true);
  EXPECT_TRUE(window.IsRowTicked(2));
  window.SetRowTicked(2, false);
  EXPECT_FALSE(window.IsRowTicked(2));

  LVITEMA select{};
  select.state = select.stateMask = LVIS_SELECTED;
  SendMessageA(Control(kWallpaperFileListId), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(window.SelectedRow(), 1);
  window.DeselectRow(2);
  EXPECT_EQ(window.SelectedRow(), 1);
  window.DeselectRow(1);
  EXPECT_EQ(window.SelectedRow(), -1);

  // A new folder replaces the first entry; the second stays, and the first is selected.
  HWND combo = Control(kWallpaperFolderListId);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(window.FolderListSelection(), 1);
  window.ShowFolder("E:\\Fotos\\");
  EXPECT_EQ(window.FolderListSelection(), 0);
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  char text[64] = "";
  SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "E:\\Fotos\\");
  SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "<Verzeichniss wechseln>");

  window.ClearRows();
  EXPECT_EQ(window.RowCount(), 0);
}

// Moved to a screen at 150 %, the dialog takes its layout, font and columns from the table at
// that scale.
TEST_F(WallpaperDialogWinTest, MovedToAScreenAt150PercentItScalesItsLayout) {
  RECT suggested{20, 10, 700, 700};
  SendMessageA(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  GetClientRect(window.Handle(), &client);
  EXPECT_EQ(client.right, 615);
  EXPECT_EQ(client.bottom, 588);
  HWND files = Control(kWallpaperFileListId);
  RECT at{};
  GetWindowRect(files, &at);
  MapWindowPoints(nullptr, GetParent(files), reinterpret_cast<POINT*>(&at), 2);
  EXPECT_EQ(at.left, 18);
  EXPECT_EQ(at.top, 60);
  EXPECT_EQ(at.right, 557);
  EXPECT_EQ(at.bottom, 483);
  EXPECT_EQ(SendMessageA(files, LVM_GETCOLUMNWIDTH, 0, 0), 450);
  EXPECT_EQ(SendMessageA(files, LVM_GETCOLUMNWIDTH, 1, 0), 75);
  for (int id : {kWallpaperFolderListId, kWallpaperFileListId, kWallpaperSelectAllId, kWallpaperOkId}) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -16) << id;  // 8 points
  }
  RECT folders{};
  GetWindowRect(Control(kWallpaperFolderListId), &folders);
  EXPECT_EQ(folders.bottom - folders.top, 30);
}

}  // namespace
}  // namespace vistrel
