#include "launcher/LauncherRun.h"

#include <gtest/gtest.h>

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

  int OsVersionCode() override { return osVersionCode; }
  void ShowWindowsTooOldMessage() override { events.push_back("message"); }
  std::string PrepareSettingsDirectory() override {
    events.push_back("directory");
    return kDir;
  }
  int TodayDayOfMonth() override { return today; }
  IniFileStorage& Files() override { return files; }
  void PlayLogonSound(const std::string& themePath) override { events.push_back("sound " + themePath); }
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

}  // namespace
}  // namespace vistrel
