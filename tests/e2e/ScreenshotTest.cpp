// Not a check: with VISTREL_SCREENSHOT set to a file path, puts a few themes into the settings
// program, selects one and saves a picture of the window there (24-bit BMP); with
// VISTREL_SCREENSHOT_WALLPAPERS, the same for the wallpaper dialog of a theme. Needs a real
// display; scripts/screenshot.sh runs it on a virtual one.
#include "e2e/support/Gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vistrel::e2e {
namespace {

// The window as it is on the screen, title bar and frame included.
bool SaveWindowPicture(HWND window, const std::string& path) {
  // GetWindowRect covers the title bar and frame in screen coordinates; copying from the screen
  // also takes anything lying over the window.
  RECT at{};
  GetWindowRect(window, &at);
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, because one compatible with the fresh memory DC
  // would be monochrome.
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, at.left, at.top, SRCCOPY);
  // The bitmap is deselected first because GetDIBits needs a bitmap that is not selected into any
  // DC.
  SelectObject(memory, old);

  // A positive height asks for bottom-up rows, the order a BMP file stores; 24 bits, BI_RGB, no
  // colour table.
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is padded to a multiple of 4 bytes. For example, width 161 gives 483 bytes, rounded
  // up to 484.
  const int stride = (width * 3 + 3) & ~3;
  std::string pixels(static_cast<std::size_t>(stride) * height, '\0');
  GetDIBits(memory, picture, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  // 0x4D42 written little-endian gives the bytes "BM".
  file.bfType = 0x4D42;
  // Pixels start right after the two headers, since a 24-bit BMP has no colour table.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // Reports only whether the file writes succeeded.
  return out.good();
}

// A small seascape as a 24-bit BMP: sky, sun and sea, so that the preview shows a picture.
std::string Seascape(int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  // Uses the same padded stride as the rows below, so bfSize matches the bytes appended.
  file.bfSize = static_cast<DWORD>(file.bfOffBits + stride * height);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
  // Rows are appended bottom first, so y counts from the top: row 0 is y = height - 1.
  for (int row = 0; row < height; ++row) {  // bottom-up
    const int y = height - 1 - row;
    std::string line(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < width; ++x) {
      int r, g, b;
      // The sun is centred at two thirds of the width and one third of the height with radius
      // height/8. At 160x120 that is centre (106, 40), radius 15.
      const int dx = x - width * 2 / 3, dy = y - height / 3;
      if (dx * dx + dy * dy < height * height / 64) {
        r = 255, g = 220, b = 120;
      } else if (y < height * 11 / 20) {
        r = 90 + y, g = 150 + y / 2, b = 235;
      } else {
        // Sea: green rises with depth, and blue varies in a diagonal pattern that repeats every 7
        // pixels.
        r = 20, g = 70 + (y * 40) / height, b = 140 + ((x + y) % 7) * 4;
      }
      // BMP stores each pixel as blue, green, red; the padding bytes stay zero.
      line[x * 3] = static_cast<char>(b), line[x * 3 + 1] = static_cast<char>(g), line[x * 3 + 2] = static_cast<char>(r);
    }
    bytes += line;
  }
  return bytes;
}

TEST(Screenshot, MainWindowWithThemes) {
  const char* target = std::getenv("VISTREL_SCREENSHOT");
  // Skipping rather than failing lets ordinary test runs pass without a target file.
  if (!target) GTEST_SKIP() << "VISTREL_SCREENSHOT names no file";
  const ScopedScreenPixels pixels;  // the window as it is at any display scale

  Sandbox box("screenshot");
  const std::string exe = box.CopyProgram("Vistrel.exe");
  CreateDirectoryA(box.Path("AppData").c_str(), nullptr);
  // A fixed folder whose name the dialog must show below as "C:\Themes".
  const std::string themes = "C:\\Themes\\";
  CreateDirectoryA(themes.c_str(), nullptr);
  // "St\xE4" "dte" is split so the hex escape does not also take the hex digit d.
  const char* const names[] = {"Berge.theme", "Meer.theme", "Wald im Herbst.theme", "St\xE4" "dte.themepack"};
  std::string chosen;
  WriteFile(themes + "Meer.bmp", Seascape(160, 120));
  for (const char* name : names) {
    WriteFile(themes + name,
              "[Control Panel\\Desktop]\r\nWallpaper=C:\\Themes\\Meer.bmp\r\n"
              "[VisualStyles]\r\nPath=%SystemRoot%\\Resources\\Themes\\Aero\\Aero.msstyles\r\n");
    // chosen collects every name in quotes, separated by spaces, for one multi-select entry.
    chosen += std::string("\"") + name + "\" ";
  }

  ScopedWindowsVersion windows10("Vistrel.exe", "win10");  // the logon-sound box in use
  Process program(exe, {{"APPDATA", box.Path("AppData")}});
  HWND main = WaitForTitledWindow(program.Id(), "Vistrel v1.6", 20s);
  ASSERT_NE(main, nullptr);
  // 108 and 109 are the frame and list ids; the list lies inside the frame.
  HWND list = GetDlgItem(GetDlgItem(main, 108), 109);
  // 101 is the add button, which opens the open-file dialog.
  PostClick(GetDlgItem(main, 101));
  HWND dialog = WaitForTitledWindow(program.Id(), "Theme(s) w\xE4hlen", 10s);
  ASSERT_NE(dialog, nullptr);
  OpenFileDialogChoose(dialog, themes);
  ASSERT_TRUE(WaitUntil([&] { return OpenFileDialogFolder(dialog) == "C:\\Themes"; }, 10s));
  OpenFileDialogChoose(dialog, chosen);
  // Waits for all four chosen files to appear as rows.
  ASSERT_TRUE(WaitUntil([&] { return ListViewRows(list).size() == std::size(names); }, 10s));
  ListViewSelect(list, {1});
  // The test waits for control 106 to be enabled after selecting the second row, before painting
  // time.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(main, 106)) != FALSE; }, 10s));
  Sleep(500);  // let the window finish painting
  EXPECT_TRUE(SaveWindowPicture(main, target));

  program.Kill();
  // All files are deleted first, because RemoveDirectoryA removes only an empty folder.
  for (const char* name : names) DeleteFileA((themes + name).c_str());
  DeleteFileA((themes + "Meer.bmp").c_str());
  RemoveDirectoryA(themes.c_str());
}

TEST(Screenshot, WallpaperDialog) {
  const char* target = std::getenv("VISTREL_SCREENSHOT_WALLPAPERS");
  if (!target) GTEST_SKIP() << "VISTREL_SCREENSHOT_WALLPAPERS names no file";
  const ScopedScreenPixels pixels;

  Sandbox box("screenshot-wallpapers");
  const std::string exe = box.CopyProgram("Vistrel.exe");
  for (const char* folder : {"AppData", "AppData\\Vistrel"}) CreateDirectoryA(box.Path(folder).c_str(), nullptr);
  const std::string pictures = "C:\\Bilder\\";
  CreateDirectoryA(pictures.c_str(), nullptr);
  const char* const files[] = {"Meer.bmp", "Berge.jpg", "Wald im Herbst.jpg", "Strand.bmp", "Hafen.jpeg",
                               "Leuchtturm.JPG", "notizen.txt"};
  // Every file, even the .txt and .jpg ones, gets the same BMP bytes; only the names differ.
  for (const char* name : files) WriteFile(pictures + name, Seascape(160, 120));
  const std::string theme = box.Path("Meer.theme");
  WriteFile(theme, "[Control Panel\\Desktop]\r\nWallpaper=C:\\Bilder\\Meer.bmp\r\n");
  WriteFile(box.Path("AppData\\Vistrel\\Vistrel.ini"),
            "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" + theme +
                "\r\n[Wallpapers]\r\nEntry0=C:\\Bilder\\Berge.JPG*C:\\Bilder\\Strand.BMP*0\r\n");

  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  Process program(exe, {{"APPDATA", box.Path("AppData")}});
  HWND main = WaitForTitledWindow(program.Id(), "Vistrel v1.6", 20s);
  ASSERT_NE(main, nullptr);
  // 110 is the preview button, which opens the wallpaper dialog.
  HWND preview = GetDlgItem(main, 110);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s));
  PostClick(preview);
  HWND dialog = WaitForListedWallpaperDialog(program.Id(), 10s);
  ASSERT_NE(dialog, nullptr);
  Sleep(500);  // let the window finish painting
  EXPECT_TRUE(SaveWindowPicture(dialog, target));

  program.Kill();
  // Cleans up after Kill so C:\Bilder can be removed once empty.
  for (const char* name : files) DeleteFileA((pictures + name).c_str());
  RemoveDirectoryA(pictures.c_str());
}

}  // namespace
}  // namespace vistrel::e2e
