// The settings program's load and save of Vistrel.ini: the exact bytes it writes, and what a
// stored file puts into the main window and the wallpaper slot table.
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <optional>

#include "FakeFileStorage.h"
#include "common/SettingsKeys.h"
#include "tests/native/SettingsProgramFakes.h"

namespace vistrel {
namespace {

using testing::FakeFileStorage;
using testing::FakeMainWindow;

const std::string kDir = "C:\\Users\\Anna\\AppData\\Roaming\\Vistrel\\";
const std::string kPath = kDir + "Vistrel.ini";

// The lines that every save starts with, up to the header of group Themes.
std::string Head(int sound, int stepWide, int day, int themeNumber) {
  return "; Vistrel configuration file - please do not change this lines!\r\n"
         "; \r\n"
         "[WindowsStartUp]\r\n"
         "; \r\n"
         "PlayStartSound = " + std::to_string(sound) + "\r\n"
         "; \r\n"
         "[Rotation]\r\n"
         "; \r\n"
         "StepWide = " + std::to_string(stepWide) + "\r\n"
         "; \r\n"
         "[LastChange]\r\n"
         "; \r\n"
         "Day = " + std::to_string(day) + "\r\n"
         "CurrentThemeNumber = " + std::to_string(themeNumber) + "\r\n"
         "; \r\n";
}

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() {
    state.settingsDirectory = kDir;
    // As the window is built: the first interval chosen, nothing ticked.
    window.Create();
  }
  void Save(int day) { SaveSettings(files, state, window, day); }
  void Load() { LoadSettings(files, state, window); }
  // Loads `stored` into a fresh window and state, then saves them again.
  std::string RoundTrip(const std::string& stored, int day) {
    files.files[kPath] = stored;
    Load();
    Save(day);
    return files.files[kPath];
  }

  std::vector<std::string> log;
  FakeMainWindow window{log};
  SettingsProgramState state;
  FakeFileStorage files;
};

TEST_F(SettingsFileTest, SaveWithoutThemesWritesTheGroupsAndEmptyComments) {
  files.files[kPath] = "[Themes]\r\nEntry0 = C:\\old.theme\r\n[Other]\r\nKey = 1\r\n";
  Save(1);
  EXPECT_EQ(files.files[kPath], Head(0, 0, 1, 0) +
                                    "[Themes]\r\n"
                                    "; \r\n"
                                    "; \r\n"
                                    "[Wallpapers]\r\n"
                                    "; \r\n");
  EXPECT_EQ(files.openHandles, 0);
}

TEST_F(SettingsFileTest, SaveWithTwoThemesWritesTheWallpaperTextOfTheOneThatHasIt) {
  window.rows = {"C:\\Themen\\Gr\xFCn & Blau.theme", "%SystemRoot%\\Resources\\Themes\\aero.theme"};
  window.ticked = true;
  window.interval = 7;
  state.wallpaperSlots.SetSlot(1, "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPEG*2");
  state.currentThemeNumber = 1;
  Save(31);
  EXPECT_EQ(files.files[kPath], Head(1, 7, 31, 1) +
                                    "[Themes]\r\n"
                                    "; \r\n"
                                    "Entry0 = C:\\Themen\\Gr\xFCn & Blau.theme\r\n"
                                    "Entry1 = %SystemRoot%\\Resources\\Themes\\aero.theme\r\n"
                                    "; \r\n"
                                    "[Wallpapers]\r\n"
                                    "; \r\n"
                                    "Entry1 = D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPEG*2\r\n");
}

TEST_F(SettingsFileTest, SaveThatCannotCreateTheFileLeavesTheOldOne) {
  files.files[kPath] = "; the old file\r\n";
  files.readOnly.insert(kPath);
  window.rows = {"C:\\a.theme"};
  Save(5);
  EXPECT_EQ(files.files[kPath], "; the old file\r\n");
  EXPECT_EQ(files.openHandles, 0);
}

TEST_F(SettingsFileTest, LoadFillsTheWindowAndTheSlotTable) {
  files.files[kPath] =
      "[windowsstartup]\r\nPlayStartSound=2\r\n"
      "[Rotation]\r\nStepWide = 3\r\n"
      "[LastChange]\r\nDay = 9\r\nCurrentThemeNumber = 1\r\n"
      "[Themes]\r\nEntry0 = C:\\a.theme\r\nEntry1 = C:\\b.themepack\r\nEntry2 = C:\\a.theme\r\n"
      "[Wallpapers]\r\nEntry2 = C:\\x.JPG*1\r\nEntry0 = C:\\y.BMP*0\r\n";
  Load();
  EXPECT_EQ(window.rows, (std::vector<std::string>{"C:\\a.theme", "C:\\b.themepack", "C:\\a.theme"}));
  EXPECT_TRUE(window.ticked);
  EXPECT_EQ(window.interval, 3);
  EXPECT_EQ(state.loadedInterval, 3);
  EXPECT_EQ(state.currentThemeNumber, 1);
  EXPECT_EQ(state.wallpaperSlots.Slot(0), "C:\\y.BMP*0");
  EXPECT_EQ(state.wallpaperSlots.Slot(1), "");
  EXPECT_EQ(state.wallpaperSlots.Slot(2), "C:\\x.JPG*1");
  EXPECT_EQ(files.files[kPath].substr(0, 16), "[windowsstartup]") << "reading changed the file";
  EXPECT_EQ(files.openHandles, 0);
}

// A missing file or group leaves its controls and values as the window was built, or as a
// value set before; every group present sets them, a cleared check box included.
TEST_F(SettingsFileTest, MissingFileOrGroupKeepsWhatWasThere) {
  struct Case {
    const char* what;
    const char* stored;  // nullptr: no file
    bool ticked;
    int interval;
    int loadedInterval;
    int themeNumber;
    std::size_t rows;
  };
  const Case cases[] = {
      {"no file", nullptr, true, 0, 0, 0, 0},
      {"empty file", "", true, 0, 0, 0, 0},
      {"only Themes", "[Themes]\r\nEntry0 = C:\\a.theme\r\n", true, 0, 0, 0, 1},
      {"groups without keys", "[WindowsStartUp]\r\n[Rotation]\r\n[LastChange]\r\n", false, 0, 0, 0, 0},
      {"not a number", "[WindowsStartUp]\r\nPlayStartSound = ja\r\n[Rotation]\r\nStepWide = zwei\r\n", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> calls;
    FakeMainWindow fresh(calls);
    fresh.Create();
    fresh.ticked = true;  // as the window starts above Windows 7
    SettingsProgramState loaded;
    loaded.settingsDirectory = kDir;
    FakeFileStorage stored;
    if (c.stored) stored.files[kPath] = c.stored;
    LoadSettings(stored, loaded, fresh);
    EXPECT_EQ(fresh.ticked, c.ticked);
    EXPECT_EQ(fresh.interval, c.interval);
    EXPECT_EQ(loaded.loadedInterval, c.loadedInterval);
    EXPECT_EQ(loaded.currentThemeNumber, c.themeNumber);
    EXPECT_EQ(fresh.rows.size(), c.rows);
    EXPECT_EQ(stored.openHandles, 0);
  }
}

// What a stored file holds that the program does not keep: the themes after a gap, wallpaper
// texts of themes that are not there, an interval that is no item, groups of its own.
TEST_F(SettingsFileTest, SaveAfterLoadDropsWhatTheLoadRulesIgnore) {
  const std::string stored =
      "; hand-edited\r\n"
      "[Rotation]\r\nStepWide = 9\r\n"
      "[LastChange]\r\nCurrentThemeNumber = 0\r\nDay = 4\r\n"
      "[Themes]\r\nEntry0 = C:\\a.theme\r\nEntry1 = C:\\b.theme  \r\nEntry3 = C:\\d.theme\r\n"
      "[Wallpapers]\r\nEntry7 = C:\\w.JPG*0\r\nEntry0 = ohne Stern\r\nEntry2 = C:\\v.JPG*0\r\n"
      "[Eigene]\r\nSchl\xFCssel = 1\r\n";
  EXPECT_EQ(RoundTrip(stored, 12), Head(0, 9, 12, 0) +
                                       "[Themes]\r\n"
                                       "; \r\n"
                                       "Entry0 = C:\\a.theme\r\n"
                                       "Entry1 = C:\\b.theme\r\n"
                                       "; \r\n"
                                       "[Wallpapers]\r\n"
                                       "; \r\n"
                                       "Entry0 = ohne Stern\r\n");
  EXPECT_EQ(state.loadedInterval, 9);
  EXPECT_EQ(window.interval, -1);
}

// The slot table ends at row 1000 while the theme list does not: themes further down are
// loaded and saved, but they have no wallpaper texts, and nothing reaches outside the table.
TEST_F(SettingsFileTest, ThemesBeyondTheSlotTableHaveNoWallpaperTexts) {
  std::string stored = "[Themes]\r\n";
  for (int i = 0; i < 1003; ++i) stored += settings::EntryKey(i) + " = C:\\T\\" + std::to_string(i) + ".theme\r\n";
  stored += "[Wallpapers]\r\nEntry999 = C:\\a.JPG*0\r\nEntry1000 = C:\\b.JPG*0\r\n"
            "Entry1001 = C:\\c.JPG*0\r\nEntry1002 = C:\\d.JPG*0\r\n";
  const std::string saved = RoundTrip(stored, 3);
  ASSERT_EQ(window.rows.size(), 1003u);
  EXPECT_EQ(state.wallpaperSlots.Slot(1000), "C:\\b.JPG*0");
  EXPECT_EQ(state.wallpaperSlots.Slot(1001), "");
  EXPECT_NE(saved.find("Entry1002 = C:\\T\\1002.theme\r\n"), std::string::npos);
  const std::string wallpapers = saved.substr(saved.find("[Wallpapers]"));
  EXPECT_EQ(wallpapers, "[Wallpapers]\r\n; \r\nEntry999 = C:\\a.JPG*0\r\nEntry1000 = C:\\b.JPG*0\r\n");
}

// A stored interval that the combo box has no item for shows no choice and is saved as it was;
// one the user picks is saved instead.
TEST_F(SettingsFileTest, AStoredIntervalStaysUnlessAnotherIsPicked) {
  struct Case { int stored; std::optional<int> picked; int shown; int saved; };
  const Case cases[] = {{14, std::nullopt, -1, 14}, {14, 3, -1, 3}, {-5, std::nullopt, -1, -5}, {2, std::nullopt, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    state = SettingsProgramState();
    state.settingsDirectory = kDir;
    files.files[kPath] = "[Rotation]\r\nStepWide = " + std::to_string(c.stored) + "\r\n";
    Load();
    EXPECT_EQ(window.interval, c.shown);
    if (c.picked) window.SelectInterval(*c.picked);
    Save(1);
    EXPECT_NE(files.files[kPath].find("StepWide = " + std::to_string(c.saved) + "\r\n"), std::string::npos);
  }
}

// Entries of a UTF-8 file that Windows-1252 cannot hold are shown with "?" and saved as the file
// stored them, the file staying UTF-8; only two different entries shown alike cannot be told
// apart, and they are named before a save.
TEST_F(SettingsFileTest, EntriesTheCodePageCannotHoldKeepTheirBytes) {
  const std::string omega = "C:\\themes\\\xCE\xA9mega.theme";
  const std::string psi = "C:\\themes\\\xCE\xA8mega.theme";
  const std::string wallpapers = "C:\\\xCE\xA9mega.jpg*C:\\Gr\xC3\xBC\xC3\x9F" "e.jpg*1";
  auto stored = [&](const std::string& second) {
    return "\xEF\xBB\xBF\r\n[Themes]\r\nEntry0 = C:\\themes\\\xE2\x82\xAC.theme\r\nEntry1 = " + second +
           "\r\n[Wallpapers]\r\nEntry1 = " + wallpapers + "\r\n";
  };
  const std::string saved = RoundTrip(stored(omega), 5);
  EXPECT_EQ(window.rows[1], "C:\\themes\\?mega.theme");
  EXPECT_EQ(saved, "\xEF\xBB\xBF\r\n" + Head(0, 0, 5, 0) +
                       "[Themes]\r\n; \r\nEntry0 = C:\\themes\\\xE2\x82\xAC.theme\r\nEntry1 = " + omega +
                       "\r\n; \r\n[Wallpapers]\r\n; \r\nEntry1 = " + wallpapers + "\r\n");
  EXPECT_EQ(saved.find('?'), std::string::npos);
  EXPECT_TRUE(TextsSavedWithQuestionMarks(state, window).empty());

  // The same entry twice is still one text; two that look alike are not.
  state = SettingsProgramState();
  state.settingsDirectory = kDir;
  window.rows.clear();
  files.files[kPath] = stored(omega);
  files.files[kPath].insert(files.files[kPath].find("[Wallpapers]"), "Entry2 = " + omega + "\r\nEntry3 = " + psi + "\r\n");
  Load();
  ASSERT_EQ(window.rows.size(), 4u);
  EXPECT_EQ(TextsSavedWithQuestionMarks(state, window),
            (std::vector<std::string>{"[Themes] Entry1 = C:\\themes\\?mega.theme", "[Themes] Entry2 = C:\\themes\\?mega.theme",
                                      "[Themes] Entry3 = C:\\themes\\?mega.theme"}));
}

}  // namespace
}  // namespace vistrel
