#include "launcher/Rotation.h"

#include <gtest/gtest.h>

#include "FakeFileStorage.h"

namespace vistrel {
namespace {

TEST(WallpaperList, PositionAndPaths) {
  const std::string list = "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*1";
  EXPECT_EQ(CurrentWallpaperPosition(list), 1);
  EXPECT_EQ(WallpaperAt(list, 1), "D:\\Bilder\\Berg.JPG");
  EXPECT_EQ(WallpaperAt(list, 2), "D:\\Bilder\\See.JPG");
  for (const std::int64_t outside : {0LL, -1LL, 3LL, 1LL << 40}) EXPECT_EQ(WallpaperAt(list, outside), "") << outside;
  struct Case { const char* list; std::int32_t position; };
  const Case positions[] = {
      {"a*b*2", 2}, {"a*b*3", 0}, {"a*b*", 0}, {"a*-2", -2}, {"a* \t+1x", 1}, {"5", 0}, {"-5", -5}, {"", 0},
  };
  for (const Case& c : positions) EXPECT_EQ(CurrentWallpaperPosition(c.list), c.position) << c.list;
}

TEST(WallpaperList, MovesOnAndChooses) {
  struct Case { const char* before; const char* after; const char* chosen; };
  const Case cases[] = {
      {"D:\\a.jpg*D:\\b.jpg*0", "D:\\a.jpg*D:\\b.jpg*1", "D:\\a.jpg"},
      {"D:\\a.jpg*D:\\b.jpg*1", "D:\\a.jpg*D:\\b.jpg*2", "D:\\b.jpg"},
      {"D:\\a.jpg*D:\\b.jpg*2", "D:\\a.jpg*D:\\b.jpg*0", ""},           // after the last path
      {"D:\\a.jpg*D:\\b.jpg*7", "D:\\a.jpg*D:\\b.jpg*1", "D:\\a.jpg"},  // beyond the last: as 0
      {"D:\\a.jpg*D:\\b.jpg*", "D:\\a.jpg*D:\\b.jpg*1", "D:\\a.jpg"},   // no number
      {"D:\\a.jpg*-2", "D:\\a.jpg*0", ""},                              // negative
      {"D:\\a.jpg**1", "D:\\a.jpg**0", ""},                             // empty path
      {"D:\\a.jpg*D:\\b.jpg*01", "D:\\a.jpg*D:\\b.jpg*2", "D:\\b.jpg"},  // written by hand
      {"5", "0", ""},                                                   // no "*" at all
      {"D:\\a.jpg*-2147483648", "D:\\a.jpg*0", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    LauncherState state;
    state.NextWallpaperList = c.before;
    MoveWallpaperListOn(state);
    EXPECT_EQ(state.NextWallpaperList, c.after) << c.before;
    EXPECT_EQ(state.ChosenWallpaper, c.chosen) << c.before;
  }
}

const std::string kFile = "C:\\S\\Vistrel.ini";

struct WriteCase {
  const char* what;
  std::string before;
  std::int32_t currentThemeNumber;  // in memory, -1 after the wrap
  std::string wallpaperList;
  std::string after;
};

TEST(AdvanceRotation, WritesDayThenNumberThenTheMovedText) {
  const WriteCase cases[] = {
      {"keys in place", "[LastChange]\r\nDay = 3\r\nCurrentThemeNumber = 0\r\n[Wallpapers]\r\nEntry1 = a*b*0\r\n",
       0, "a*b*0",
       "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 1\r\n[Wallpapers]\r\nEntry1 = a*b*1\r\n"},
      {"after the wrap: number 0 and Entry0",
       "[LastChange]\r\nCurrentThemeNumber=2\r\nDay=3\r\n[Wallpapers]\r\nEntry0=a*1\r\nEntry2=c*0\r\n", -1, "a*1",
       "[LastChange]\r\nCurrentThemeNumber = 0\r\nDay = 9\r\n[Wallpapers]\r\nEntry0 = a*0\r\nEntry2 = c*0\r\n"},
      {"missing keys added at the end of their group, Day first",
       "[LastChange]\r\n[Themes]\r\nEntry0=A\r\n[Wallpapers]\r\n[Other]\r\n", 4, "x*0",
       "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 5\r\n[Themes]\r\nEntry0 = A\r\n[Wallpapers]\r\n"
       "Entry5 = x*1\r\n[Other]\r\n"},
      {"no group LastChange: only the text", "[Wallpapers]\r\nEntry1=x*0\r\n", 0, "x*0",
       "[Wallpapers]\r\nEntry1 = x*1\r\n"},
      {"no group Wallpapers: only day and number, no group made", "[LastChange]\r\n", 0, "x*0",
       "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 1\r\n"},
      {"an empty text writes no Entry", "[LastChange]\r\n[Wallpapers]\r\nEntry1=old\r\n", 0, "",
       "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 1\r\n[Wallpapers]\r\nEntry1 = old\r\n"},
  };
  for (const WriteCase& c : cases) {
    testing::FakeFileStorage files;
    files.files[kFile] = c.before;
    LauncherState state;
    state.settingsDirectory = "C:\\S\\";
    state.CurrentThemeNumber = c.currentThemeNumber;
    state.NextWallpaperList = c.wallpaperList;
    state.SettingsFileRead = c.before;
    AdvanceRotation(state, files, 9);
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{kFile, c.after}})) << c.what;
    EXPECT_EQ(state.CurrentThemeNumber, c.currentThemeNumber) << c.what;  // only the file gets + 1
  }
}

TEST(AdvanceRotation, FileThatCannotBeWrittenKeepsTheChoiceInMemory) {
  const std::string before = "[LastChange]\r\nDay=3\r\n[Wallpapers]\r\nEntry1=a*0\r\n";
  for (const char* how : {"missing", "locked", "read-only"}) {
    testing::FakeFileStorage files;
    if (std::string(how) != "missing") files.files[kFile] = before;
    if (std::string(how) == "locked") files.locked.insert(kFile);
    if (std::string(how) == "read-only") files.readOnly.insert(kFile);
    LauncherState state;
    state.settingsDirectory = "C:\\S\\";
    state.NextWallpaperList = "a*0";
    if (std::string(how) != "missing") state.SettingsFileRead = before;
    AdvanceRotation(state, files, 9);
    EXPECT_EQ(state.ChosenWallpaper, "a") << how;
    EXPECT_EQ(state.NextWallpaperList, "a*1") << how;
    EXPECT_EQ(files.files.size(), std::string(how) == "missing" ? 0u : 1u) << how;
    if (!files.files.empty()) {
      EXPECT_EQ(files.files[kFile], before) << how;
    }
  }
}

// No file at the first read (no sound, nothing known), one by the time of the step: the step
// reads it and works from it.
TEST(AdvanceRotation, AFileThatAppearedMeanwhileIsWhatTheStepWorksFrom) {
  testing::FakeFileStorage files;
  files.files[kFile] = "[LastChange]\r\nDay=3\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=X\r\nEntry1=Y\r\n"
                       "[Wallpapers]\r\nEntry1=y*0\r\n";
  LauncherState state;
  state.settingsDirectory = "C:\\S\\";
  EXPECT_TRUE(AdvanceRotation(state, files, 9));
  EXPECT_EQ(state.NextThemePath, "Y");
  EXPECT_EQ(state.ChosenWallpaper, "y");
  EXPECT_EQ(files.files[kFile], "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 1\r\n[Themes]\r\nEntry0 = X\r\n"
                                "Entry1 = Y\r\n[Wallpapers]\r\nEntry1 = y*1\r\n");
}

}  // namespace
}  // namespace vistrel
