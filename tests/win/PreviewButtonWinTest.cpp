// The settings program's preview and status-bar reads on the real main window: a theme file on
// disk names its wallpaper, and the preview button paints that picture squeezed to 135 x 100;
// a theme pack gives the captioned gradient; at the end the button paints no picture.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "settings/MainWindow_win.h"
#include "settings/SettingsServices_win.h"

namespace vistrel {
namespace {

// What the preview button paints, read back from a 32-bit canvas.
class ButtonFace {
 public:
  explicit ButtonFace(HWND button) : button_(button) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 135, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~ButtonFace() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Paint() {
    RECT all{0, 0, 135, 100};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SendMessageA(button_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
    GdiFlush();
  }
  std::vector<std::uint32_t> Pixels() const { return std::vector<std::uint32_t>(bits_, bits_ + 135 * 100); }
  COLORREF At(int x, int y) const {
    const std::uint32_t pixel = bits_[y * 135 + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // Pixels of that colour well inside the button's edge, where the caption stands.
  int CountInside(COLORREF colour) const {
    int count = 0;
    for (int y = 40; y < 70; ++y)
      for (int x = 20; x < 115; ++x) count += At(x, y) == colour;
    return count;
  }

 private:
  HWND button_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
};

// 1920 x 1080: the left third red, the rest blue.
std::vector<std::uint8_t> ThirdsJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 1920;
  info.image_height = 1080;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(1920 * 3);
  for (int x = 0; x < 1920; ++x) {
    row[x * 3] = x < 640 ? 255 : 0;
    row[x * 3 + 2] = x < 640 ? 0 : 255;
  }
  JSAMPROW pointer = row.data();
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &pointer, 1);
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
             std::abs(GetBValue(a) - GetBValue(b)) <= 12;
}

class PreviewButtonWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(window.Create());
    EnableWindow(window.Control(kPreviewButton), TRUE);  // a disabled button paints in grey
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "vistrel-preview-button-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& path : written_) DeleteFileA(path.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path;
  }

  std::string StyleField() {
    char text[256] = {};
    SendMessageA(GetDlgItem(window.Handle(), kStatusBarId), SB_GETTEXTA, kStatusStyleNameField,
                 reinterpret_cast<LPARAM>(text));
    return text;
  }

  MainWindowWin window{GetModuleHandleA(nullptr), nullptr};
  SettingsServicesWin services{window};
  std::string dir_;
  std::vector<std::string> written_;
};

// Serves the window's messages until `done` holds (the preview is decoded on a worker thread,
// which posts the finished picture to the window); false only when it never does.
template <typename Condition>
bool ServeUntil(Condition done) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    if (GetTickCount64() - start > 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

TEST_F(PreviewButtonWinTest, SelectedThemeShowsItsWallpaperAndStyle) {
  const std::vector<std::uint8_t> jpeg = ThirdsJpeg();
  // The wallpaper's name says BMP; its content decides.
  const std::string wallpaper = Put("Berge.bmp", std::string(jpeg.begin(), jpeg.end()));
  const std::string theme = Put("Berge.theme", "[Theme]\r\nDisplayName=Berge\r\n[Control Panel\\Desktop]\r\nWallpaper=" +
                                                   wallpaper + "\r\n[VisualStyles]\r\nPath=C:\\Styles\\Aero\\Aero.msstyles\r\n");
  const std::string pack = Put("Berge.themepack", "not opened");
  // Neither a theme file nor a pack is read on the window's thread: the style name follows
  // with the picture, and the field stays empty meanwhile.
  window.SetStatusText(kStatusStyleNameField, "Plain");
  window.SetStatusText(kStatusStyleNameField, services.ReadVisualStyleName(pack));
  EXPECT_EQ(StyleField(), "");
  window.SetStatusText(kStatusStyleNameField, services.ReadVisualStyleName(theme));
  EXPECT_EQ(StyleField(), "");

  ButtonFace face(window.Control(kPreviewButton));
  face.Paint();
  const std::vector<std::uint32_t> empty = face.Pixels();
  services.ShowPreview(theme, false);
  face.Paint();
  EXPECT_EQ(face.Pixels(), empty) << "the face keeps its picture until the new one is ready";
  ASSERT_TRUE(ServeUntil([&] {
    face.Paint();
    return face.Pixels() != empty;
  }));
  EXPECT_EQ(StyleField(), "Aero") << "the style comes with the picture";
  // The centred 135 x 100 picture: red up to x = 45, blue after it.
  EXPECT_TRUE(Near(face.At(20, 50), RGB(255, 0, 0)));
  EXPECT_TRUE(Near(face.At(43, 30), RGB(255, 0, 0)));
  EXPECT_TRUE(Near(face.At(47, 30), RGB(0, 0, 255)));
  EXPECT_TRUE(Near(face.At(110, 70), RGB(0, 0, 255)));

  // A pack's picture lies inside it, so it too is read on the worker; this one is no cabinet.
  window.SetStatusText(kStatusStyleNameField, services.ReadVisualStyleName(pack));
  services.ShowPreview(pack, true);
  ASSERT_TRUE(ServeUntil([&] {
    face.Paint();
    return face.At(67, 20) == RGB(51, 0, 204);
  }));
  EXPECT_GT(face.CountInside(RGB(255, 255, 255)), 20);  // the caption
  EXPECT_EQ(face.At(67, 20), RGB(51, 0, 204));     // row 20 of the gradient
  EXPECT_EQ(StyleField(), "<Unbekannt>");

  services.ReleasePreview();
  face.Paint();
  EXPECT_EQ(face.Pixels(), empty);  // the bare face: the released picture is not drawn
}

}  // namespace
}  // namespace vistrel
