#include "common/ThemeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "FakeFileStorage.h"
#include "common/ThemePathExpansion.h"
#include "launcher/LogonSound.h"
#include "settings/ThemeInspection.h"

namespace vistrel {
namespace {

using vistrel::testing::FakeFileStorage;

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

std::string Utf16Be(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (char16_t c : text) bytes += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  return bytes;
}

TEST(ThemeFileText, EveryEncodingBecomesWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const std::string sub(1, kInexpressibleCharacter);
  const Case cases[] = {
      {"ANSI stays as it is", "W=C:\\B\xE4ume \x80.jpg\r\n", "W=C:\\B\xE4ume \x80.jpg\r\n"},
      {"UTF-8 with mark", "\xEF\xBB\xBFW=\xE2\x80\x93\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\x9C\xC5\xA0\xC5\xBD",
       "W=\x96\x80\x84\x93\x8A\x8E"},
      {"UTF-8 without mark", "W=Zo\xC3\xAB\n", "W=Zo\xEB\n"},
      {"ANSI that is no well-formed UTF-8 stays ANSI", "W=Zo\xEB\xC3\n", "W=Zo\xEB\xC3\n"},
      {"UTF-16 LE", Utf16Le(u"[A]\r\nW=\u00E4\u20AC"), "[A]\r\nW=\xE4\x80"},
      {"UTF-16 BE", Utf16Be(u"[A]\r\nW=\u00E4\u20AC"), "[A]\r\nW=\xE4\x80"},
      {"characters beyond the code page", Utf16Le(u"W=T\u0151\u03A9.jpg"), "W=T" + sub + sub + ".jpg"},
      {"a character beyond the basic plane is one mark", Utf16Le(u"W=\U0001F600x"), "W=" + sub + "x"},
      {"a lone surrogate", Utf16Le(u"W=") + std::string("\x00\xD8x\x00", 4), "W=" + sub + "x"},
      {"an odd last byte", Utf16Le(u"W=a") + "b", "W=a" + sub},
      {"malformed UTF-8 after the mark", "\xEF\xBB\xBFW=a\xC3(", "W=a" + sub + "("},
      {"NUL cannot reach a path", std::string("W=a\0b", 5), "W=a" + sub + "b"},
      {"decoded text that starts like the UTF-8 mark", Utf16Le(u"\u00EF\u00BB\u00BF[A]"), "\r\n\xEF\xBB\xBF[A]"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ThemeFileText(c.bytes), c.text) << c.what;
}

TEST(ThemeFileValue, AValueTheCodePageCannotExpressIsMissing) {
  IniDocument theme = IniDocument::Parse(ThemeFileText(
      Utf16Le(u"[A]\r\nGood=C:\\\u00C4.jpg\r\nBad=C:\\\u0151.jpg\r\nEmpty=\r\nBad=C:\\later.jpg\r\n[B\u0151]\r\nX=1\r\n")));
  ASSERT_TRUE(theme.SelectGroup("A"));
  EXPECT_EQ(ThemeFileValue(theme, "Good"), "C:\\\xC4.jpg");
  EXPECT_EQ(ThemeFileValue(theme, "Empty"), "");
  EXPECT_EQ(ThemeFileValue(theme, "Missing"), std::nullopt);
  // Missing, and no later key of the same name takes its place.
  EXPECT_EQ(ThemeFileValue(theme, "Bad"), std::nullopt);
  EXPECT_FALSE(theme.SelectGroup("B"));
}

TEST(ReadThemeFile, TheSizeAndKindOfFileThatIsRead) {
  const std::string sound = "[AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current]\r\nDefaultValue=s.wav\r\n";
  std::string atLimit = sound + ";";
  atLimit.resize(kLargestThemeFile, 'x');
  std::string beyond = atLimit + "x";
  struct Case {
    const char* path;
    std::string bytes;
    const char* sound;
  };
  const Case cases[] = {
      {"D:\\T\\a.theme", atLimit, "s.wav"},
      {"D:\\T\\a.theme", beyond, ""},
      {"D:\\T\\a.themepack", sound, ""},
      {"D:\\T\\a.DeskThemePack", sound, ""},
      {"D:\\T\\a.theme", Utf16Le(u"[AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current]\r\nDefaultValue=s.wav"),
       "s.wav"},
  };
  for (const Case& c : cases) {
    FakeFileStorage files;
    files.files[c.path] = c.bytes;
    EXPECT_EQ(ReadLogonSound(files, c.path), c.sound) << c.path << " of " << c.bytes.size() << " bytes";
    EXPECT_EQ(files.openHandles, 0);
  }
}

TEST(ExpandThemeFilePath, WindowsOwnThemeNamesOnTopOfTheEnvironment) {
  const std::map<std::string, std::string> environment = {
      {"systemroot", "C:\\Windows"}, {"windir", "C:\\Windows"}, {"userprofile", "C:\\Users\\Zo\xEB"},
      {"resourcedir", "D:\\Wrong"}};
  const auto lookup = [&environment](const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const auto found = environment.find(lower);
    return found == environment.end() ? std::string() : found->second;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"%ResourceDir%\\Themes\\Aero\\Aero.msstyles", "C:\\Windows\\Resources\\Themes\\Aero\\Aero.msstyles"},
      {"%RESOURCEDIR%\\x.jpg", "C:\\Windows\\Resources\\x.jpg"},
      {"%WinDir%web\\wallpaper\\Bliss.bmp", "C:\\Windows\\web\\wallpaper\\Bliss.bmp"},
      {"%windir%Web\\a.jpg", "C:\\Windows\\Web\\a.jpg"},
      {"%SystemRoot%web\\a.jpg", "C:\\Windows\\web\\a.jpg"},
      {"%WinDir%\\web\\a.jpg", "C:\\Windows\\web\\a.jpg"},
      {"%WinDir%/web/a.jpg", "C:\\Windows/web/a.jpg"},
      {"%WinDir%", "C:\\Windows"},
      {"%USERPROFILE%Bilder\\a.jpg", "C:\\Users\\Zo\xEB" "Bilder\\a.jpg"},  // only the Windows folder
      {"%SystemRoot%\\web\\wallpaper\\Windows\\img0.jpg", "C:\\Windows\\web\\wallpaper\\Windows\\img0.jpg"},
      // Pairing by position: the text between the second and third percent sign is no reference.
      {"%a%WinDir%x", "WinDir%x"},
      {"50%%WinDir%x", "50%%WinDir%x"},
      {"  %WinDir%x  ", "C:\\Windows\\x"},
      {"", ""},
  };
  for (const auto& [text, expanded] : cases) {
    EXPECT_EQ(ExpandThemeFilePath(text, "C:\\Windows", lookup), expanded) << text;
  }
  EXPECT_EQ(ExpandThemeFilePath("%ResourceDir%\\x", "C:\\", lookup), "C:\\Resources\\x");
}

// Theme files in the shapes found in the wild, each with what the programs must read from it.
TEST(ThemeFileFixtures, WallpaperStyleAndSoundOfRealLookingThemes) {
  struct Case {
    const char* file;
    const char* wallpaper;
    const char* style;
    const char* sound;
  };
  const Case cases[] = {
      {"Windows7-Aero.theme", "C:\\Windows\\web\\wallpaper\\Windows\\img0.jpg", "Aero", ""},
      {"Windows10-Slideshow.theme", "C:\\Users\\Zo\xEB\\Pictures\\Urlaub\\Strand.jpg", "Aero",
       "C:\\Windows\\media\\Windows Logon.wav"},
      {"Windows11-Dark.theme", "C:\\Windows\\web\\wallpaper\\Windows\\img19.jpg", "Aero", ""},
      {"XP-Luna.theme", "C:\\Windows\\web\\wallpaper\\Bliss.bmp", "Luna",
       "C:\\Windows\\media\\Windows XP Startup.wav"},
      {"WeidowsPack.theme", "C:\\Windows\\Resources\\Themes\\WeidowsPack\\Wallpaper\\Default.jpg", "WeidowsPack", ""},
      {"Herbst-UTF8.theme", "C:\\Bilder\\Herbst \x96 \x84Wald\x93 \x80 \x8A \x8E.jpg", "Aero", ""},
      {"Ohne-Codepage.theme", "", "Aero", "C:\\Sounds\\Anmeldung.wav"},
  };
  const auto lookup = [](const std::string& name) -> std::string {
    if (name == "SystemRoot" || name == "WinDir") return "C:\\Windows";
    if (name == "USERPROFILE") return "C:\\Users\\Zo\xEB";
    return "";
  };
  const auto expand = [&lookup](const std::string& text) { return ExpandThemeFilePath(text, "C:\\Windows", lookup); };
  for (const Case& c : cases) {
    std::ifstream in(std::string(VISTREL_TEST_DATA_DIR) + "/themes/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    FakeFileStorage files;
    const std::string path = std::string("C:\\Themes\\") + c.file;
    files.files[path] = bytes.str();
    EXPECT_EQ(ReadThemeWallpaper(files, path, expand), c.wallpaper) << c.file;
    EXPECT_EQ(ReadVisualStyleName(files, path, expand), c.style) << c.file;
    const std::string sound = ReadLogonSound(files, path);
    EXPECT_EQ(sound.empty() ? "" : expand(sound), c.sound) << c.file;
  }
}

}  // namespace
}  // namespace vistrel
