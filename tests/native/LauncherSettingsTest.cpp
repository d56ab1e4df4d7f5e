#include "launcher/LauncherSettings.h"

#include <gtest/gtest.h>

#include "FakeFileStorage.h"

namespace vistrel {
namespace {

TEST(IsRotationDue, WorkedExamples) {
  struct Case { int day, stepWide, today; bool due; };
  const Case cases[] = {
      {10, 0, 10, true},  {20, 0, 5, true},   {10, 1, 10, false}, {10, 1, 11, true},
      {10, 2, 11, false}, {12, 5, 16, false}, {12, 5, 17, true},  {28, 7, 31, false},
      {28, 7, 3, false},  {28, 7, 4, true},   {30, 3, 1, false},  {30, 3, 2, true},
      {31, 1, 1, true},   {31, 7, 6, false},  {31, 7, 7, true},   {15, 1, 14, true},
      {10, 7, 12, false},  // a month or more later looks like two days
      {25, 7, 1, true},    // after a 28-day February: early in real days
      {0, 0, 1, true},     {0, 0, 31, true},  // no settings file
      // Values no settings program writes: no overflow, the same rule.
      {1, -5, 1, true}, {10, -2147483647 - 1, 1, true},
      // Hand-edited values that would never come round again. A day that no month has is due at
      // once; Day 0 keeps the rule (due once today reaches StepWide).
      {32, 0, 1, true}, {62, 1, 31, true}, {63, 0, 15, true}, {2147483647, 2147483647, 31, true},
      {-1, 7, 1, true}, {-2147483647 - 1, -1, 1, true}, {0, 7, 6, false}, {0, 7, 7, true},
      // An interval beyond what the day count can see counts as 30 days: due on the day before
      // the stored day of the month, which every month has.
      {10, 30, 9, true}, {10, 31, 9, true}, {10, 32, 9, true}, {10, 2147483647, 9, true},
      {10, 40, 10, false}, {10, 40, 8, false}, {1, 40, 31, true}, {1, 40, 30, false},
  };
  for (const Case& c : cases) {
    LauncherState state;
    state.Day = c.day;
    state.StepWide = c.stepWide;
    EXPECT_EQ(IsRotationDue(state, c.today), c.due) << c.day << " + " << c.stepWide << ", today " << c.today;
  }
  // Whatever the file holds, some day of the month is due: the rotation never stops for good.
  for (int day : {-40, -1, 0, 1, 2, 15, 30, 31, 32, 62, 63, 1000}) {
    for (int stepWide : {-3, 0, 1, 7, 29, 30, 31, 32, 100, 2147483647}) {
      LauncherState state;
      state.Day = day;
      state.StepWide = stepWide;
      bool someDay = false;
      for (int today = 1; today <= 31 && !someDay; ++today) someDay = IsRotationDue(state, today);
      EXPECT_TRUE(someDay) << "Day " << day << ", StepWide " << stepWide;
    }
  }
  LauncherState everyRun;  // StepWide 0: due on any day after any day
  for (everyRun.Day = 1; everyRun.Day <= 31; ++everyRun.Day) {
    for (int today = 1; today <= 31; ++today) ASSERT_TRUE(IsRotationDue(everyRun, today));
  }
}

struct LoadCase {
  const char* what;
  std::string file;
  LauncherState expected;
};

LauncherState State(int sound, int step, int day, int number, std::string current, std::string next,
                    std::string wallpapers) {
  LauncherState state;
  state.settingsDirectory = "C:\\S\\";
  state.PlayStartSound = sound;
  state.StepWide = step;
  state.Day = day;
  state.CurrentThemeNumber = number;
  state.CurrentThemePath = std::move(current);
  state.NextThemePath = std::move(next);
  state.NextWallpaperList = std::move(wallpapers);
  return state;
}

void ExpectSameState(const LauncherState& actual, const LauncherState& expected, const char* what) {
  EXPECT_EQ(actual.PlayStartSound, expected.PlayStartSound) << what;
  EXPECT_EQ(actual.StepWide, expected.StepWide) << what;
  EXPECT_EQ(actual.Day, expected.Day) << what;
  EXPECT_EQ(actual.CurrentThemeNumber, expected.CurrentThemeNumber) << what;
  EXPECT_EQ(actual.CurrentThemePath, expected.CurrentThemePath) << what;
  EXPECT_EQ(actual.NextThemePath, expected.NextThemePath) << what;
  EXPECT_EQ(actual.NextWallpaperList, expected.NextWallpaperList) << what;
}

TEST(LoadLauncherSettings, ReadsGroupsWithTheirDefaultsAndWraps) {
  const std::string themes = "[Themes]\r\nEntry0=A\r\nEntry1=B\r\nEntry2=C\r\n";
  const LoadCase cases[] = {
      {"the file as the settings program writes it",
       "[WindowsStartUp]\r\nPlayStartSound = 1\r\n[Rotation]\r\nStepWide = 2\r\n[LastChange]\r\nDay = 14\r\n"
       "CurrentThemeNumber = 0\r\n" + themes + "[Wallpapers]\r\nEntry1 = x*0\r\n",
       State(1, 2, 14, 0, "A", "B", "x*0")},
      {"the wrap: after the last entry comes Entry0",
       "[LastChange]\r\nCurrentThemeNumber=2\r\n" + themes + "[Wallpapers]\r\nEntry0=w*1\r\nEntry3=no\r\n",
       State(0, 0, 1, -1, "C", "A", "w*1")},
      {"a number beyond the list: no current theme, Entry0 next",
       "[LastChange]\r\nCurrentThemeNumber=5\r\n" + themes, State(0, 0, 1, -1, "", "A", "")},
      {"a gap ends the list", "[LastChange]\r\nDay=3\r\n[Themes]\r\nEntry0=A\r\nEntry2=C\r\n",
       State(0, 0, 3, -1, "A", "A", "")},
      {"an empty list", "[LastChange]\r\nDay=3\r\n[Themes]\r\n", State(0, 0, 3, -1, "", "", "")},
      {"groups missing: Day stays 0, Wallpapers read with the stored number",
       "[Wallpapers]\r\nEntry1=w*0\r\n", State(0, 0, 0, 0, "", "", "w*0")},
      {"keys missing in present groups: their defaults",
       "[WindowsStartUp]\r\n[Rotation]\r\n[LastChange]\r\n", State(0, 0, 1, 0, "", "", "")},
      {"non-numbers read as 0, names in any case",
       "[rotation]\r\nstepwide=abc\r\n[LASTCHANGE]\r\nDAY=\r\ncurrentthemenumber=1 x\r\n" + themes,
       State(0, 0, 0, 1, "B", "C", "")},
      {"the largest number has nothing after it: it wraps, even with an entry of its own",
       "[LastChange]\r\nCurrentThemeNumber=2147483647\r\n[Themes]\r\nEntry2147483647=Z\r\nEntry0=A\r\n"
       "[Wallpapers]\r\nEntry0=a*0\r\n",
       State(0, 0, 1, -1, "Z", "A", "a*0")},
      {"the largest number without a theme list wraps too",
       "[LastChange]\r\nCurrentThemeNumber=2147483647\r\n[Wallpapers]\r\nEntry0=a*0\r\n",
       State(0, 0, 1, -1, "", "", "a*0")},
      {"one below it goes on to the largest",
       "[LastChange]\r\nCurrentThemeNumber=2147483646\r\n[Themes]\r\nEntry2147483647=Z\r\nEntry0=A\r\n",
       State(0, 0, 1, 2147483646, "", "Z", "")},
  };
  for (const LoadCase& c : cases) {
    testing::FakeFileStorage files;
    files.files["C:\\S\\Vistrel.ini"] = c.file;
    LauncherState state;
    state.settingsDirectory = "C:\\S\\";
    LoadLauncherSettings(state, files);
    ExpectSameState(state, c.expected, c.what);
    EXPECT_EQ(files.files.size(), 1u) << c.what;
    EXPECT_EQ(files.openHandles, 0) << c.what;
  }
}

TEST(LoadLauncherSettings, MissingOrLockedFileChangesNothing) {
  for (const bool locked : {false, true}) {
    testing::FakeFileStorage files;
    if (locked) {
      files.files["C:\\S\\Vistrel.ini"] = "[LastChange]\r\nDay=3\r\n";
      files.locked.insert("C:\\S\\Vistrel.ini");
    }
    LauncherState state;
    state.settingsDirectory = "C:\\S\\";
    LoadLauncherSettings(state, files);
    ExpectSameState(state, State(0, 0, 0, 0, "", "", ""), locked ? "locked" : "missing");
  }
}

}  // namespace
}  // namespace vistrel
