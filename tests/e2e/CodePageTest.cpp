// Umlaut paths through both programs on the system code page of the run (the usual Western one,
// or a Russian or Japanese one: see CodePageOfTheRun): the settings program shows the theme's
// style and wallpaper, the launcher hands Windows the theme and the extra wallpaper by their
// names, and the settings file keeps its bytes.
#include <gtest/gtest.h>

#include "common/Cp1252Wide_win.h"
#include "doubles/personalization/Install.h"
#include "e2e/support/Gui.h"

namespace vistrel::e2e {
namespace {

constexpr int kIdBase = 100;
enum : int { kFrame = 8, kList = 9, kPreview = 10 };
enum : int { kPanel = 201, kFolderList, kFileList, kSelectAll, kOk, kCancel };

const char kTitle[] = "Vistrel v1.6";
const char kFolder[] = "C:\\Bilder";
const char kTheme[] = "C:\\Bilder\\B\xE4ume.theme";
const char kWallpaper[] = "C:\\Bilder\\W\xE4lder.bmp";
const char kExtraWallpaper[] = "C:\\Bilder\\Gr\xFC\xDF" "e.bmp";

int TodayDayOfMonth() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wDay;
}

// The settings file as the settings program writes it, with the one theme and its extra
// wallpaper at `position`.
std::string SettingsFile(int day, int position) {
  return "; Vistrel configuration file - please do not change this lines!\r\n; \r\n"
         "[WindowsStartUp]\r\n; \r\nPlayStartSound = 0\r\n; \r\n"
         "[Rotation]\r\n; \r\nStepWide = 0\r\n; \r\n"
         "[LastChange]\r\n; \r\nDay = " + std::to_string(day) + "\r\nCurrentThemeNumber = 0\r\n; \r\n"
         "[Themes]\r\n; \r\nEntry0 = " + std::string(kTheme) + "\r\n; \r\n"
         "[Wallpapers]\r\n; \r\nEntry0 = " + std::string(kExtraWallpaper) + "*" + std::to_string(position) + "\r\n";
}

// C:\Bilder\Bäume.theme with its wallpaper and an extra one, taken away again at the end.
class UmlautTheme {
 public:
  UmlautTheme() {
    CreateDirectoryA(kFolder, nullptr);
    WriteFile(kTheme, "[Theme]\r\nDisplayName=B\xE4ume\r\n[Control Panel\\Desktop]\r\nWallpaper=" +
                          std::string(kWallpaper) +
                          "\r\n[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Aero\\Aero.msstyles\r\n");
    WriteFile(kWallpaper, "BM");
    WriteFile(kExtraWallpaper, "BM");
  }
  ~UmlautTheme() {
    for (const char* file : {kTheme, kWallpaper, kExtraWallpaper}) DeleteFileW(WideFromCp1252(file).c_str());
    RemoveDirectoryA(kFolder);  // unless something else lies there
  }
  UmlautTheme(const UmlautTheme&) = delete;
  UmlautTheme& operator=(const UmlautTheme&) = delete;
};

TEST(CodePage, UmlautThemeShowsItsStyleAndWallpaperAndTheLauncherHandsThemOn) {
  ScopedAutostartLink noLink;
  UmlautTheme files;
  Sandbox box("codepage");
  const std::string appData = box.Path("AppData");
  const std::string settingsFile = appData + "\\Vistrel\\Vistrel.ini";
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  const std::string stored = SettingsFile(1, 0);
  WriteFile(settingsFile, stored);

  {
    ScopedWindowsVersion windows10("Vistrel.exe", "win10");
    Process settings(box.CopyProgram("Vistrel.exe"), {{"APPDATA", appData}});
    HWND main = WaitForTitledWindow(settings.Id(), kTitle, 20s);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsWindowUnicode(main)) << "its texts would pass through the system's code page";
    HWND list = GetDlgItem(GetDlgItem(main, kIdBase + kFrame), kIdBase + kList);
    EXPECT_EQ(ListViewRows(list), std::vector<std::string>{kTheme});
    auto styleName = [&] { return StatusBarField(GetDlgItem(main, kIdBase), 1).text; };
    EXPECT_TRUE(WaitUntil([&] { return styleName() == "Aero"; }, 10s)) << styleName();

    // The preview's picture is the theme's wallpaper: the wallpaper dialog starts on it.
    HWND preview = GetDlgItem(main, kIdBase + kPreview);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s));
    PostClick(preview);
    HWND dialog = WaitForListedWallpaperDialog(settings.Id(), 10s);
    ASSERT_NE(dialog, nullptr);
    HWND panel = GetDlgItem(dialog, kPanel);
    EXPECT_EQ(ComboBoxItems(GetDlgItem(panel, kFolderList)).at(0), "C:\\Bilder\\");
    const std::vector<std::string> rows = ListViewColumnTexts(GetDlgItem(panel, kFileList), 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"W\xE4lder  (Standard)", "Gr\xFC\xDF" "e"}));
    PostClick(GetDlgItem(panel, kCancel));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(settings.Wait(10s), DWORD{0}) << "closing without changes must not ask";
  }
  EXPECT_EQ(ReadFile(settingsFile), stored);

  // A due run: the theme handed to the program of its type (the stand-in), then the extra
  // wallpaper set.
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  ScopedWindowsVersion windows10("Vistrel_Launch.exe", "win10");
  ResetDesktopWallpaper();
  const std::string standInLog = box.Path("stand-in.log");
  struct EndStandIns {
    std::string log;
    ~EndStandIns() { doubles::EndStandIns(log); }
  } endStandIns{standInLog};
  const int dayBefore = TodayDayOfMonth();
  Process launcher(box.CopyProgram("Vistrel_Launch.exe"), {{"APPDATA", appData}, {"VISTREL_DOUBLE_LOG", standInLog}});
  ASSERT_EQ(launcher.Wait(60s), DWORD{0});
  const int dayAfter = TodayDayOfMonth();
  const std::vector<std::string> log = doubles::ReadLog(standInLog);
  EXPECT_EQ(doubles::LogValues(log, "code page "), std::vector<std::string>{std::to_string(CodePageOfTheRun())})
      << "the run did not get the code page it is meant to show";
  EXPECT_EQ(doubles::LogValues(log, "file "), std::vector<std::string>{kTheme});
  EXPECT_EQ(DesktopWallpaper(), kExtraWallpaper);
  const std::string rotated = ReadFile(settingsFile);
  EXPECT_TRUE(rotated == SettingsFile(dayBefore, 1) || rotated == SettingsFile(dayAfter, 1)) << rotated;
}

}  // namespace
}  // namespace vistrel::e2e
