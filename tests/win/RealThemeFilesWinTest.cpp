// Theme files and file names as Windows hands them over: UTF-16 and XP theme files read from
// disk with the Windows folder's own names expanded, down to the preview's pixels; wide names
// turned into Windows-1252 only where that is exact; theme files too large to be real.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/Cp1252Wide_win.h"
#include "common/IniFileStorage_win.h"
#include "common/ThemeFile.h"
#include "common/ThemePathExpansion_win.h"
#include "settings/PreviewImage_win.h"
#include "settings/ThemeInspection.h"
#include "win/LoadPreviewImage.h"

namespace vistrel {
namespace {

std::string Utf16Le(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
  return bytes;
}

// A 24-bit BMP of one colour, 16 x 8 pixels.
std::string OneColourBmp(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const int width = 16, height = 8, stride = width * 3;
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + stride * height;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
  for (int i = 0; i < width * height; ++i) bytes += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
  return bytes;
}

void Put(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The colour in the middle of the preview of `wallpaper` (0x00RRGGBB), or nothing.
std::optional<std::uint32_t> PreviewColour(const std::string& wallpaper) {
  HBITMAP image = LoadPreviewImage(wallpaper);
  if (!image) return std::nullopt;
  DIBSECTION section{};
  std::optional<std::uint32_t> colour;
  if (GetObjectA(image, sizeof section, &section) == sizeof section && section.dsBm.bmBitsPixel == 32) {
    GdiFlush();
    const auto* pixel = static_cast<const std::uint8_t*>(section.dsBm.bmBits) +
                        (static_cast<std::size_t>(section.dsBm.bmHeight / 2) * section.dsBm.bmWidth +
                         section.dsBm.bmWidth / 2) * 4;
    colour = static_cast<std::uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
  }
  DeleteObject(image);
  return colour;
}

// A folder of its own inside the Windows folder's Resources folder and one in the Windows
// folder itself, as the stock themes use them, removed afterwards.
class RealThemeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string id = std::to_string(GetCurrentProcessId());
    resources_ = WindowsFolder() + "\\Resources\\Vistrel-Test-" + id + "\\";
    windows_ = WindowsFolder() + "\\Vistrel-Test-" + id + "\\";
    CreateDirectoryA((WindowsFolder() + "\\Resources").c_str(), nullptr);
    for (const std::string* folder : {&resources_, &windows_}) CreateDirectoryA(folder->c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& path : created_) DeleteFileA(path.c_str());
    for (const std::string* folder : {&resources_, &windows_}) RemoveDirectoryA(folder->c_str());
  }
  std::string Make(const std::string& path, const std::string& bytes) {
    Put(path, bytes);
    created_.push_back(path);
    return path;
  }

  std::string resources_, windows_;
  std::vector<std::string> created_;
};

TEST_F(RealThemeFiles, UtfSixteenAndXpThemesShowTheirWallpaper) {
  const std::string id = std::to_string(GetCurrentProcessId());
  Make(resources_ + "B\xE4ume.bmp", OneColourBmp(0, 200, 0));
  Make(windows_ + "Bliss.bmp", OneColourBmp(0, 0, 200));
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t colour;
    const char* style;
  };
  const std::wstring resources = L"%ResourceDir%\\Vistrel-Test-" + std::wstring(id.begin(), id.end());
  const Case cases[] = {
      {"UTF-16 with %ResourceDir%",
       Utf16Le(L"[Control Panel\\Desktop]\r\nWallpaper=" + resources + L"\\B\u00E4ume.bmp\r\n"
               L"[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Aero\\Aero.msstyles\r\n"),
       0x00C800, "Aero"},
      {"XP: %WinDir% without backslash",
       "[Control Panel\\Desktop]\r\nWallpaper=%WinDir%Vistrel-Test-" + id + "\\Bliss.bmp\r\n"
       "[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Luna\\Luna.msstyles\r\n",
       0x0000C8, "Luna"},
  };
  WindowsIniFileStorage files;
  const ExpandText expand = [](const std::string& text) { return ExpandThemeFilePath(text); };
  for (const Case& c : cases) {
    const std::string theme = Make(windows_ + "t.theme", c.bytes);
    const std::string wallpaper = ReadThemeWallpaper(files, theme, expand);
    EXPECT_EQ(PreviewColour(wallpaper), c.colour) << c.what << ": " << wallpaper;
    EXPECT_EQ(ReadVisualStyleName(files, theme, expand), c.style) << c.what;
  }
}

TEST_F(RealThemeFiles, AFileLargerThanAnyThemeIsNotRead) {
  const std::string group = "[VisualStyles]\r\nPath=C:\\S\\Aero.msstyles\r\n;";
  std::string bytes = group;
  bytes.resize(kLargestThemeFile, 'x');
  WindowsIniFileStorage files;
  EXPECT_TRUE(ReadThemeFile(files, Make(windows_ + "limit.theme", bytes)));
  EXPECT_FALSE(ReadThemeFile(files, Make(windows_ + "huge.theme", bytes + "x")));
  EXPECT_FALSE(ReadThemeFile(files, Make(windows_ + "a.themepack", group)));
}

// Whatever the system's code page: this test also runs under Russian and Japanese ones.
TEST(Cp1252Wide, OnlyExactNamesComeBack) {
  EXPECT_EQ(Cp1252FromWide(L"C:\\Zo\u00EB\\\u20AC \u201E\u201C.jpg"), "C:\\Zo\xEB\\\x80 \x84\x93.jpg");
  EXPECT_EQ(Cp1252FromWide(L"C:\\\u0151.jpg"), std::nullopt);   // best fit would give "o"
  EXPECT_EQ(Cp1252FromWide(L"C:\\\u03A9mega.theme"), std::nullopt);
  EXPECT_EQ(Cp1252FromWide(L""), "");
  EXPECT_EQ(WideFromCp1252("C:\\Zo\xEB\\\x80.jpg"), L"C:\\Zo\u00EB\\\u20AC.jpg");
  // Another program's title is only compared: what Windows-1252 lacks stays a character.
  EXPECT_EQ(ComparableCp1252FromWide(L"\u041F\u0435 Anpassung \u00E4"), "\x1A\x1A Anpassung \xE4");
}

}  // namespace
}  // namespace vistrel
