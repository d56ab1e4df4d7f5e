#include "settings/ThemeInspection.h"

#include <gtest/gtest.h>

#include "FakeFileStorage.h"

namespace vistrel {
namespace {

using vistrel::testing::FakeFileStorage;

// A stand-in for the environment expansion: SystemRoot is C:\Windows, nothing else is set.
std::string Expand(const std::string& text) {
  std::string out = text;
  for (const auto& [reference, value] : {std::pair<std::string, std::string>{"%SystemRoot%", "C:\\Windows"},
                                         {"%NOSUCHVAR%", ""}}) {
    for (std::size_t at; (at = out.find(reference)) != std::string::npos;) out.replace(at, reference.size(), value);
  }
  return out;
}

TEST(ThemeInspection, WallpaperOfATheme) {
  struct Case {
    const char* name;
    const char* text;
    const char* wallpaper;
  };
  const Case cases[] = {
      {"names in any case, blanks trimmed, reference expanded",
       "[control panel\\desktop]\r\nWALLPAPER = %SystemRoot%\\Web\\img0.jpg  \r\n", "C:\\Windows\\Web\\img0.jpg"},
      {"only the first group of a name is read",
       "[Control Panel\\Desktop]\r\nTileWallpaper=0\r\n[Control Panel\\Desktop]\r\nWallpaper=C:\\b.jpg\r\n", ""},
      {"empty value", "[Control Panel\\Desktop]\r\nWallpaper=\r\n", ""},
      {"missing key", "[Control Panel\\Desktop]\r\nPattern=0\r\n", ""},
      {"missing group", "[Theme]\r\nWallpaper=C:\\a.jpg\r\n", ""},
      {"unset variable", "[Control Panel\\Desktop]\r\nWallpaper=%NOSUCHVAR%\\a.jpg\r\n", "\\a.jpg"},
      {"quotes and semicolons stay", "[Control Panel\\Desktop]\nWallpaper=\"C:\\a;b.jpg\"\n", "\"C:\\a;b.jpg\""},
      {"UTF-8 file", "\xEF\xBB\xBF[Control Panel\\Desktop]\r\nWallpaper=C:\\B\xC3\xA4ume.jpg\r\n", "C:\\B\xE4ume.jpg"},
  };
  for (const Case& c : cases) {
    FakeFileStorage storage;
    storage.files["C:\\Themes\\Blue.theme"] = c.text;
    EXPECT_EQ(ReadThemeWallpaper(storage, "C:\\Themes\\Blue.theme", Expand), c.wallpaper) << c.name;
    EXPECT_EQ(storage.openHandles, 0) << c.name;
    // The preview's worker reads the bytes itself; the rules are the same.
    EXPECT_EQ(ThemeWallpaperOf(std::string(c.text), Expand), c.wallpaper) << c.name;
  }
}

TEST(ThemeInspection, OnlyThemeFilesAreOpened) {
  FakeFileStorage storage;
  const std::string text = "[Control Panel\\Desktop]\r\nWallpaper=C:\\a.jpg\r\n[VisualStyles]\r\nPath=C:\\S\\Aero.msstyles\r\n";
  for (const char* path : {"C:\\Themes\\Blue.THEME", "C:\\Themes\\Blue.themepack", "C:\\Themes\\Blue.deskthemepack",
                           "C:\\Themes\\Blue"})
    storage.files[path] = text;
  EXPECT_EQ(ReadThemeWallpaper(storage, "C:\\Themes\\Blue.THEME", Expand), "C:\\a.jpg");
  EXPECT_EQ(ReadVisualStyleName(storage, "C:\\Themes\\Blue.THEME", Expand), "Aero");
  for (const char* path : {"C:\\Themes\\Blue.themepack", "C:\\Themes\\Blue.deskthemepack", "C:\\Themes\\Blue", ""}) {
    EXPECT_EQ(ReadThemeWallpaper(storage, path, Expand), "") << path;
    EXPECT_EQ(ReadVisualStyleName(storage, path, Expand), "<Unbekannt>") << path;
  }
  // Missing and locked files.
  storage.locked.insert("C:\\Themes\\Blue.THEME");
  EXPECT_EQ(ReadThemeWallpaper(storage, "C:\\Themes\\Blue.THEME", Expand), "");
  EXPECT_EQ(ReadVisualStyleName(storage, "C:\\Themes\\Blue.THEME", Expand), "<Unbekannt>");
  EXPECT_EQ(ReadVisualStyleName(storage, "C:\\Themes\\Missing.theme", Expand), "<Unbekannt>");
  EXPECT_EQ(storage.openHandles, 0);
}

TEST(ThemeInspection, VisualStyleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"[VisualStyles]\r\nPath=%ResourceDir%\\Styles\\Blue\\Blue.msstyles\r\n", "Blue"},
      {"[visualstyles]\r\npath = C:\\Styles\\Plain\r\n", "Plai"},  // no extension: last character goes
      {"[VisualStyles]\r\nPath=\r\n", ""},
      {"[VisualStyles]\r\nColorStyle=NormalColor\r\n", "<Unbekannt>"},
      {"[Theme]\r\nPath=C:\\S\\Aero.msstyles\r\n", "<Unbekannt>"},
      {"[VisualStyles]\r\nPath=<Unbekannt>\r\n", "<Unbekannt>"},
      {"[VisualStyles]\r\nPath=C:/Styles/Luna.Blue.msstyles\r\n", "Luna.Blue"},
  };
  for (const auto& [text, name] : cases) {
    FakeFileStorage storage;
    storage.files["C:\\T\\a.theme"] = text;
    EXPECT_EQ(ReadVisualStyleName(storage, "C:\\T\\a.theme", Expand), name) << text;
    EXPECT_EQ(VisualStyleNameOfThemeFile(std::string(text), Expand), name) << text;
  }
  // Nothing read (a file that could not be opened, or whose read failed): as a missing file.
  EXPECT_EQ(VisualStyleNameOfThemeFile(std::nullopt, Expand), "<Unbekannt>");
  EXPECT_EQ(ThemeWallpaperOf(std::nullopt, Expand), "");
}

}  // namespace
}  // namespace vistrel
