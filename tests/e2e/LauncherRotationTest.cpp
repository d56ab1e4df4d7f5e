// The real launcher against real settings files: where it finds the file, how a due run
// rewrites it, and that it ends at once when there is nothing to do.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const std::string kLauncher = "Vistrel_Launch.exe";
// What each run leaves beside the settings file: its line in the launcher's log.
const std::string kLog = "Vistrel_Launch.log";

int TodayDayOfMonth() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wDay;
}

// The file as the settings program writes it: themes A and B, B with two extra wallpapers.
std::string SettingsFile(int stepWide, int day, int number, const std::string& wallpapers,
                         const std::string& themes = "Entry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B.theme\r\n") {
  return "; Vistrel configuration file - please do not change this lines!\r\n; \r\n"
         "[WindowsStartUp]\r\n; \r\nPlayStartSound = 0\r\n; \r\n"
         "[Rotation]\r\n; \r\nStepWide = " + std::to_string(stepWide) + "\r\n; \r\n"
         "[LastChange]\r\n; \r\nDay = " + std::to_string(day) + "\r\nCurrentThemeNumber = " +
         std::to_string(number) + "\r\n; \r\n"
         "[Themes]\r\n; \r\n" + themes + "; \r\n"
         "[Wallpapers]\r\n; \r\n" + wallpapers;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the launcher once; the day of the month before and after the run, for a test that
// happens to cross midnight.
struct LauncherRun {
  std::optional<DWORD> exitCode;
  int dayBefore;
  int dayAfter;
};

LauncherRun RunLauncher(const std::string& exe, const std::string& appData) {
  LauncherRun run{};
  run.dayBefore = TodayDayOfMonth();
  Process process(exe, {{"APPDATA", appData}});
  run.exitCode = process.Wait(20s);
  run.dayAfter = TodayDayOfMonth();
  return run;
}

TEST(LauncherRotation, SevenSignInsRewriteTheFileByteForByte) {
  Sandbox box("seven");
  const std::string exe = box.CopyProgram(kLauncher);
  const std::string appData = box.Path("AppData");
  const std::string file = appData + "\\Vistrel\\Vistrel.ini";
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  ScopedWindowsVersion windows10(kLauncher, "win10");

  const std::string t0 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*0";
  const std::string t1 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*1";
  const std::string t2 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*2";
  struct SignIn { int numberWritten; std::string textWritten; };
  const SignIn signIns[] = {{1, t1}, {0, t1}, {1, t2}, {0, t2}, {1, t0}, {0, t0}, {1, t1}};
  WriteFile(file, SettingsFile(0, 1, 0, "Entry1 = " + t0 + "\r\n"));
  int number = 0;
  for (const SignIn& signIn : signIns) {
    SCOPED_TRACE(++number);
    const LauncherRun run = RunLauncher(exe, appData);
    ASSERT_EQ(run.exitCode, DWORD{0});
    auto expected = [&](int day) { return SettingsFile(0, day, signIn.numberWritten, "Entry1 = " + signIn.textWritten + "\r\n"); };
    const std::string now = ReadFile(file);
    EXPECT_TRUE(now == expected(run.dayBefore) || now == expected(run.dayAfter)) << now;
    EXPECT_EQ(Sorted(box.List("AppData\\Vistrel")), (std::vector<std::string>{"Vistrel.ini", kLog}));
  }
}

TEST(LauncherRotation, SettingsFileBesideTheProgramBeforeVistaInAppDataFromVistaOn) {
  struct Case { const char* version; bool inAppData; };
  for (const Case& c : {Case{"winxp", false}, Case{"winxp64", false}, Case{"vista", true}, Case{"win10", true}}) {
    SCOPED_TRACE(c.version);
    Sandbox box("where");
    const std::string exe = box.CopyProgram(kLauncher);
    ScopedWindowsVersion version(kLauncher, c.version);
    // A settings file in both places; only the one in use is rewritten. APPDATA's own folder
    // does not exist yet when there is no file in it.
    const std::string before = SettingsFile(0, 1, 0, "");
    const std::string appData = box.Path("Roaming\\deep");
    WriteFile(box.Path("Vistrel.ini"), before);
    if (c.inAppData) {
      CreateDirectoryA(box.Path("Roaming").c_str(), nullptr);
      CreateDirectoryA(appData.c_str(), nullptr);
      CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
      WriteFile(appData + "\\Vistrel\\Vistrel.ini", before);
    }
    const LauncherRun run = RunLauncher(exe, appData);
    ASSERT_EQ(run.exitCode, DWORD{0});
    const std::string used = c.inAppData ? appData + "\\Vistrel\\Vistrel.ini" : box.Path("Vistrel.ini");
    const std::string now = ReadFile(used);
    EXPECT_TRUE(now == SettingsFile(0, run.dayBefore, 1, "") || now == SettingsFile(0, run.dayAfter, 1, "")) << now;
    if (c.inAppData) {
      EXPECT_EQ(ReadFile(box.Path("Vistrel.ini")), before);
    } else {
      EXPECT_EQ(Sorted(box.List()), (std::vector<std::string>{"Vistrel.ini", kLauncher, kLog}));
    }
  }
}

TEST(LauncherRotation, MissingSettingsFileEndsAndCreatesNoFile) {
  for (const char* version : {"winxp", "win10"}) {
    SCOPED_TRACE(version);
    Sandbox box("missing");
    const std::string exe = box.CopyProgram(kLauncher);
    ScopedWindowsVersion scoped(kLauncher, version);
    const LauncherRun run = RunLauncher(exe, box.Path("Roaming"));
    EXPECT_EQ(run.exitCode, DWORD{0});
    if (std::string(version) == "winxp") {
      EXPECT_EQ(Sorted(box.List()), (std::vector<std::string>{kLauncher, kLog}));
    } else {
      // From Vista on the settings folder is made ready, but no settings file appears in it; the
      // log says that there were no settings.
      EXPECT_EQ(Sorted(box.List()), (std::vector<std::string>{"Roaming", kLauncher}));
      EXPECT_EQ(box.List("Roaming"), std::vector<std::string>{"Vistrel"});
      EXPECT_EQ(box.List("Roaming\\Vistrel"), std::vector<std::string>{kLog});
    }
  }
}

TEST(LauncherRotation, EmptyThemeListEndsAfterRecordingTheDay) {
  Sandbox box("empty");
  const std::string exe = box.CopyProgram(kLauncher);
  ScopedWindowsVersion xp(kLauncher, "winxp");
  WriteFile(box.Path("Vistrel.ini"), SettingsFile(0, 1, 3, "", ""));
  const LauncherRun run = RunLauncher(exe, box.Path("Roaming"));
  EXPECT_EQ(run.exitCode, DWORD{0});
  const std::string now = ReadFile(box.Path("Vistrel.ini"));
  EXPECT_TRUE(now == SettingsFile(0, run.dayBefore, 0, "", "") || now == SettingsFile(0, run.dayAfter, 0, "", "")) << now;
  EXPECT_EQ(Sorted(box.List()), (std::vector<std::string>{"Vistrel.ini", kLauncher, kLog}));
}

TEST(LauncherRotation, ReadOnlySettingsFileIsLeftUnchanged) {
  Sandbox box("readonly");
  const std::string exe = box.CopyProgram(kLauncher);
  ScopedWindowsVersion xp(kLauncher, "winxp");
  const std::string before = SettingsFile(0, 1, 0, "Entry1 = a*b*0\r\n");
  WriteFile(box.Path("Vistrel.ini"), before);
  SetFileAttributesA(box.Path("Vistrel.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  const LauncherRun run = RunLauncher(exe, box.Path("Roaming"));
  EXPECT_EQ(run.exitCode, DWORD{0});
  EXPECT_EQ(ReadFile(box.Path("Vistrel.ini")), before);
  EXPECT_EQ(Sorted(box.List()), (std::vector<std::string>{"Vistrel.ini", kLauncher, kLog}));
}

}  // namespace
}  // namespace vistrel::e2e
