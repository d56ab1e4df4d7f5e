#include "launcher/LauncherRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FakeFileStorage.h"

namespace vistrel {
namespace {

const std::string kDir = "C:\\Users\\u\\AppData\\Roaming\\Vistrel\\";
const std::string kFile = kDir + "Vistrel.ini";

// Records what the run asks of the system, and what the settings file held when the theme was
// applied.
class FakeLauncherSystem final : public LauncherSystem {
 public:
  int osVersionCode = 80;
  int today = 14;
  testing::FakeFileStorage files;
  std::vector<std::string> events;
  std::string fileAtApply;
  std::function<void()> duringSound;  // what happens while the logon sound plays

  int OsVersionCode() override { return osVersionCode; }
  void ShowWindowsTooOldMessage() override { events.push_back("message"); }
  std::string PrepareSettingsDirectory() override {
    events.push_back("directory");
    return kDir;
  }
  int TodayDayOfMonth() override { return today; }
  IniFileStorage& Files() override { return files; }
  void PlayLogonSound(const std::string& themePath) override {
    events.push_back("sound " + themePath);
    if (duringSound) duringSound();
  }
  void ApplyTheme(const std::string& themePath, const std::string& chosenWallpaper) override {
    events.push_back("apply " + themePath + " | " + chosenWallpaper);
    fileAtApply = files.files[kFile];
  }
};

std::string SettingsFile(int playStartSound, int stepWide, int day, int number, const std::string& wallpapers) {
  return "; Vistrel configuration file - please do not change this lines!\r\n; \r\n"
         "[WindowsStartUp]\r\n; \r\nPlayStartSound = " + std::to_string(playStartSound) + "\r\n; \r\n"
         "[Rotation]\r\n; \r\nStepWide = " + std::to_string(stepWide) + "\r\n; \r\n"
         "[LastChange]\r\n; \r\nDay = " + std::to_string(day) + "\r\nCurrentThemeNumber = " +
         std::to_string(number) + "\r\n; \r\n"
         "[Themes]\r\n; \r\nEntry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B.theme\r\n; \r\n"
         "[Wallpapers]\r\n; \r\n" + wallpapers;
}

TEST(RunLauncher, BelowXpOnlyTheMessage) {
  FakeLauncherSystem system;
  system.osVersionCode = 50;
  system.files.files[kFile] = SettingsFile(1, 0, 1, 0, "");
  LauncherState state;
  EXPECT_EQ(RunLauncher(system, state), 0);
  EXPECT_EQ(system.events, std::vector<std::string>{"message"});
  EXPECT_EQ(system.files.files[kFile], SettingsFile(1, 0, 1, 0, ""));
}

TEST(RunLauncher, LogonSoundOnlyAbove80AndForExactly1) {
  struct Case { int osVersionCode; int playStartSound; bool played; };
  const Case cases[] = {{80, 1, false}, {85, 1, true}, {110, 1, true}, {110, 2, false}, {110, 0, false}, {60, 1, false}};
  for (const Case& c : cases) {
    FakeLauncherSystem system;
    system.osVersionCode = c.osVersionCode;
    system.files.files[kFile] = SettingsFile(c.playStartSound, 1, 14, 1, "");  // not due today
    LauncherState state;
    RunLauncher(system, state);
    std::vector<std::string> expected{"directory"};
    // The theme applied last names the sound, not the one applied next.
    if (c.played) expected.push_back("sound C:\\T\\B.theme");
    EXPECT_EQ(system.events, expected) << c.osVersionCode << ", " << c.playStartSound;
    EXPECT_EQ(system.files.files[kFile], SettingsFile(c.playStartSound, 1, 14, 1, ""));
  }
}

TEST(RunLauncher, DueRunWritesTheFileBeforeApplying) {
  FakeLauncherSystem system;
  system.files.files[kFile] = SettingsFile(0, 2, 12, 0, "Entry1 = D:\\w.jpg*0\r\n");
  LauncherState state;
  EXPECT_EQ(RunLauncher(system, state), 0);
  const std::string after = SettingsFile(0, 2, 14, 1, "Entry1 = D:\\w.jpg*1\r\n");
  EXPECT_EQ(system.events, (std::vector<std::string>{"directory", "apply C:\\T\\B.theme | D:\\w.jpg"}));
  EXPECT_EQ(system.fileAtApply, after);
  EXPECT_EQ(system.files.files, (std::map<std::string, std::string>{{kFile, after}}));
}

TEST(RunLauncher, WithoutANextThemeNothingIsApplied) {
  // No settings file: always due, nothing to write, nothing created. An empty theme list:
  // day and number are still recorded.
  FakeLauncherSystem missing;
  LauncherState state;
  EXPECT_EQ(RunLauncher(missing, state), 0);
  EXPECT_EQ(missing.events, std::vector<std::string>{"directory"});
  EXPECT_TRUE(missing.files.files.empty());

  FakeLauncherSystem empty;
  empty.files.files[kFile] = "[LastChange]\r\nDay = 3\r\nCurrentThemeNumber = 4\r\n[Themes]\r\n";
  LauncherState emptyState;
  EXPECT_EQ(RunLauncher(empty, emptyState), 0);
  EXPECT_EQ(empty.events, std::vector<std::string>{"directory"});
  EXPECT_EQ(empty.files.files,
            (std::map<std::string, std::string>{{kFile, "[LastChange]\r\nDay = 14\r\nCurrentThemeNumber = 0\r\n[Themes]\r\n"}}));
}

// Seven sign-ins with StepWide 0: theme A without extra wallpapers, theme B with two.
TEST(RunLauncher, SevenSignInsCycleThemesAndWallpapers) {
  const std::string t0 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*0";
  const std::string t1 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*1";
  const std::string t2 = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*2";
  struct SignIn { std::string applied; int numberWritten; std::string textWritten; };
  const SignIn signIns[] = {
      {"C:\\T\\B.theme | D:\\Bilder\\Berg.JPG", 1, t1}, {"C:\\T\\A.theme | ", 0, t1},
      {"C:\\T\\B.theme | D:\\Bilder\\See.JPG", 1, t2},  {"C:\\T\\A.theme | ", 0, t2},
      {"C:\\T\\B.theme | ", 1, t0},                     {"C:\\T\\A.theme | ", 0, t0},
      {"C:\\T\\B.theme | D:\\Bilder\\Berg.JPG", 1, t1},
  };
  FakeLauncherSystem system;
  system.files.files[kFile] = SettingsFile(0, 0, 5, 0, "Entry1 = " + t0 + "\r\n");
  int signInNumber = 0;
  for (const SignIn& signIn : signIns) {
    SCOPED_TRACE(++signInNumber);
    system.events.clear();
    system.today = 5 + signInNumber;
    LauncherState state;
    RunLauncher(system, state);
    EXPECT_EQ(system.events, (std::vector<std::string>{"directory", "apply " + signIn.applied}));
    EXPECT_EQ(system.files.files[kFile],
              SettingsFile(0, 0, system.today, signIn.numberWritten, "Entry1 = " + signIn.textWritten + "\r\n"));
  }
}

// The settings program saves while the logon sound plays: list A, B (B with extra wallpapers)
// replaced by X, Y (Y with its own). The rotation step works from the new file alone, or leaves
// the change out when the new file is not due; never B's wallpaper list under Y.
TEST(RunLauncher, ASaveDuringTheLogonSoundIsWhatTheRotationWorksFrom) {
  auto file = [](int stepWide, int day, int number, const std::string& themes, const std::string& wallpapers) {
    return "[WindowsStartUp]\r\nPlayStartSound = 1\r\n[Rotation]\r\nStepWide = " + std::to_string(stepWide) +
           "\r\n[LastChange]\r\nDay = " + std::to_string(day) + "\r\nCurrentThemeNumber = " +
           std::to_string(number) + "\r\n[Themes]\r\n" + themes + "[Wallpapers]\r\n" + wallpapers;
  };
  const std::string oldThemes = "Entry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B.theme\r\n";
  const std::string newThemes = "Entry0 = C:\\T\\X.theme\r\nEntry1 = C:\\T\\Y.theme\r\n";
  const std::string old = file(0, 3, 0, oldThemes, "Entry1 = D:\\b1.jpg*D:\\b2.jpg*1\r\n");
  struct Case {
    const char* what;
    std::string saved;
    std::vector<std::string> events;
    std::string after;
  };
  const Case cases[] = {
      {"the new file is due: its next theme with its wallpaper",
       file(0, 14, 0, newThemes, "Entry1 = D:\\y1.jpg*0\r\n"),
       {"directory", "sound C:\\T\\A.theme", "apply C:\\T\\Y.theme | D:\\y1.jpg"},
       file(0, 14, 1, newThemes, "Entry1 = D:\\y1.jpg*1\r\n")},
      {"the new file is not due: no change this time",
       file(1, 14, 0, newThemes, "Entry1 = D:\\y1.jpg*0\r\n"),
       {"directory", "sound C:\\T\\A.theme"},
       file(1, 14, 0, newThemes, "Entry1 = D:\\y1.jpg*0\r\n")},
      {"the same bytes saved again: the first read stands", old,
       {"directory", "sound C:\\T\\A.theme", "apply C:\\T\\B.theme | D:\\b2.jpg"},
       file(0, 14, 1, oldThemes, "Entry1 = D:\\b1.jpg*D:\\b2.jpg*2\r\n")},
  };
  for (const Case& c : cases) {
    FakeLauncherSystem system;
    system.osVersionCode = 110;
    system.files.files[kFile] = old;
    system.duringSound = [&] { system.files.files[kFile] = c.saved; };
    LauncherState state;
    EXPECT_EQ(RunLauncher(system, state), 0);
    EXPECT_EQ(system.events, c.events) << c.what;
    EXPECT_EQ(system.files.files, (std::map<std::string, std::string>{{kFile, c.after}})) << c.what;
  }

}

// A UTF-8 settings file: only the number at the end of the wallpaper list text changes, the paths
// keep their bytes; the paths go to Windows in Windows-1252, and one the code page cannot express
// is not set at all (the position moves on). A theme path it cannot express is passed over for
// the theme after it, here (wrapping) the first one again, and that change is recorded.
TEST(RunLauncher, AUtf8FileKeepsItsBytesAndNoUnnameablePathReachesWindows) {
  const std::string paths = "C:\\Bilder\\\xE2\x82\xAC.jpg*C:\\\xCE\xA9mega.jpg*C:\\Gr\xC3\xBC\xC3\x9F" "e.jpg*";
  auto file = [&](int number, int position) {
    return "\xEF\xBB\xBF\r\n[LastChange]\r\nDay = 14\r\nCurrentThemeNumber = " + std::to_string(number) +
           "\r\n[Themes]\r\nEntry0 = C:\\T\\\xE2\x80\x9E" "B\xE2\x80\x9C.theme\r\nEntry1 = C:\\T\\\xCE\xA9.theme\r\n"
           "[Wallpapers]\r\nEntry0 = " + paths + std::to_string(position) + "\r\n";
  };
  FakeLauncherSystem system;
  system.files.files[kFile] = file(1, 0);
  const std::string theme = "C:\\T\\\x84" "B\x93.theme";
  const std::vector<std::string> applied = {
      "apply " + theme + " | C:\\Bilder\\\x80.jpg",
      "apply " + theme + " | ",  // C:\Ωmega.jpg has no Windows-1252 name
      "apply " + theme + " | C:\\Gr\xFC\xDF" "e.jpg",
      "apply " + theme + " | ",  // the theme's own wallpaper
  };
  for (int run = 0; run < 4; ++run) {
    // From the second run on, the next theme is the one whose path cannot be named.
    system.events.clear();
    LauncherState state;
    LaunchRecord record;
    RunLauncher(system, state, record);
    EXPECT_EQ(system.events, (std::vector<std::string>{"directory", applied[run]})) << run;
    EXPECT_EQ(system.files.files[kFile], file(0, (run + 1) % 4)) << run;
    EXPECT_EQ(record.themesPassedOver, run == 0 ? "" : "Entry1 C:\\T\\?.theme") << run;
  }
}

// Texts that name no file are never handed to Windows: a theme path with a NUL (which would cut
// it to "Q.exe") or another control character counts as a missing theme, a wallpaper path like
// it as none, and a current theme stored with a character the code page lacks gives no "?" path
// for the logon sound. The rotation still moves on: past a theme that names no file to the one
// after it, and when no theme names one, by one as before, with nothing applied.
TEST(RunLauncher, TextsThatNameNoFileNeverReachWindows) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string themes;
    std::string wallpapers;
    std::vector<std::string> events;
    const char* recorded;
  };
  const Case cases[] = {
      {"a NUL in the next theme", "Entry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\Q.exe\0.theme\r\n"s, "",
       {"directory", "sound C:\\T\\A.theme", "apply C:\\T\\A.theme | "}, "CurrentThemeNumber = 0"},
      {"a tab in the next theme", "Entry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B\t.theme\r\nEntry2 = C:\\T\\C.theme\r\n", "",
       {"directory", "sound C:\\T\\A.theme", "apply C:\\T\\C.theme | "}, "CurrentThemeNumber = 2"},
      {"no theme names a file", "Entry0 = C:\\T\\A\t.theme\r\nEntry1 = C:\\T\\B\t.theme\r\n", "",
       {"directory", "sound "}, "CurrentThemeNumber = 1"},
      {"a control character in the wallpaper", "Entry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B.theme\r\n",
       "Entry1 = C:\\W\\x\x01.jpg*0\r\n", {"directory", "sound C:\\T\\A.theme", "apply C:\\T\\B.theme | "},
       "CurrentThemeNumber = 1"},
      {"an omega in the current theme of a UTF-8 file",
       "Entry0 = C:\\T\\\xCE\xA9.theme\r\nEntry1 = C:\\T\\\xC3\xBC.theme\r\n", "",
       {"directory", "sound ", "apply C:\\T\\\xFC.theme | "}, "CurrentThemeNumber = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLauncherSystem system;
    system.osVersionCode = 100;
    system.files.files[kFile] = "\xEF\xBB\xBF[WindowsStartUp]\r\nPlayStartSound = 1\r\n[LastChange]\r\nDay = 1\r\n"
                                "CurrentThemeNumber = 0\r\n[Themes]\r\n" + c.themes + "[Wallpapers]\r\n" + c.wallpapers;
    LauncherState state;
    RunLauncher(system, state);
    EXPECT_EQ(system.events, c.events);
    EXPECT_NE(system.files.files[kFile].find(c.recorded), std::string::npos);
  }
}

}  // namespace
}  // namespace vistrel
