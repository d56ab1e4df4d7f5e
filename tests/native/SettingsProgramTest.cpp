// The settings program's start-up and command loop against a recording main window.
#include "settings/SettingsProgram.h"

#include <gtest/gtest.h>

#include "settings/SettingsTexts.h"
#include "tests/native/SettingsProgramFakes.h"

namespace vistrel {
namespace {

using testing::FakeMainWindow;
using testing::FakeServices;
using testing::PreviewCall;
using testing::Question;
using Controls = std::set<int>;

// Enabled after the window is built, whatever is selected.
const Controls kAlwaysEnabled = {kAddButton, kDeactivateButton, kListFrame, kThemeList};

// Members are initialised in declaration order, so log exists before the window and services take
// references to it, and program is built after both.
class SettingsProgramTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  FakeMainWindow window{log};
  FakeServices services{log};
  SettingsProgram program{window, services};

  // Brings the program to its idle state. It stores what LoadSettings will deliver and creates the
  // autostart link so the deactivate button starts enabled. It then starts the program and sends
  // one empty event to run the pending refresh. Clearing the log and previews afterwards leaves
  // each test to check only its own steps.
  void Start(std::vector<std::string> rows = {}, int themeNumber = 0) {
    services.storedRows = std::move(rows);
    services.storedThemeNumber = themeNumber;
    // Any entry counts as a present link, even one of size 0.
    services.files[services.startupFolder + "Vistrel_Launch.lnk"] = 1200;
    ASSERT_TRUE(program.Start());
    // The first event of the loop runs the refresh that start-up asked for.
    Send({});
    log.clear();
    services.previews.clear();
  }
  // Click fills in only the source control. Send({}) carries no control at all, like a paint or
  // mouse event.
  LoopStep Send(Event event) { return program.HandleEvent(event); }
  LoopStep Click(int control) { return Send({control}); }
  // Sets the selection directly, as the list view would, then tells the program with a list event,
  // Change by default.
  void Select(std::set<int> rows, EventType type = EventType::Change) {
    window.selected = std::move(rows);
    Send({kThemeList, type});
  }
  const std::string& Slot(int row) { return program.State().wallpaperSlots.Slot(row); }
};

// Opening the window by itself: codes 60 and 80 leave the logon sound unticked and 85 and 110 tick
// it. The controls that need a selection are off, the interval is at its first entry, and one
// empty non-pack preview is shown.
TEST_F(SettingsProgramTest, NewWindowStartsWithSelectionControlsDisabledAndTickByOsVersion) {
  const std::pair<int, bool> cases[] = {{60, false}, {80, false}, {85, true}, {110, true}};
  for (const auto& [code, ticked] : cases) {
    SCOPED_TRACE(code);
    std::vector<std::string> calls;
    FakeMainWindow fresh(calls);
    FakeServices system(calls);
    system.osVersionCode = code;
    ASSERT_TRUE(OpenMainWindow(fresh, system));
    EXPECT_EQ(fresh.EnabledControls(), kAlwaysEnabled);
    EXPECT_EQ(fresh.ticked, ticked);
    EXPECT_EQ(fresh.interval, 0);
    EXPECT_EQ(system.previews, (std::vector<PreviewCall>{{"", false}}));
  }
}

// Create fails, so Start returns false before loading settings or showing anything.
TEST_F(SettingsProgramTest, WithoutAWindowStartUpStopsBeforeTouchingAnything) {
  window.createFails = true;
  EXPECT_FALSE(program.Start());
  // The message is only built when the check fails, that is when log is non-empty, and it names
  // the first call that ran.
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_TRUE(services.previews.empty());
}

// Stored theme number 2 selects row 2, which is c.theme. The apply button stays off until the
// first event of the loop runs the refresh.
TEST_F(SettingsProgramTest, StartUpSelectsTheStoredThemeAndTheFirstEventRefreshes) {
  services.files[services.startupFolder + "Vistrel_Launch.lnk"] = 1200;
  services.storedRows = {"C:\\T\\a.theme", "C:\\T\\b.theme", "C:\\T\\c.theme", "C:\\T\\d.theme",
                         "C:\\T\\e.theme"};
  services.storedThemeNumber = 2;
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(log, (std::vector<std::string>{"LoadSettings", "Show"}));
  EXPECT_EQ(program.State().settingsDirectory, "C:\\AppData\\Vistrel\\");
  EXPECT_EQ(window.selected, (std::set<int>{2}));
  EXPECT_EQ(window.focus, kThemeList);
  EXPECT_FALSE(window.enabled[kApplyButton]) << "refreshed before the first event";

  // A paint or mouse event has no control, but the pending refresh runs with it.
  EXPECT_EQ(Send({}), LoopStep::Continue);
  EXPECT_TRUE(window.enabled[kApplyButton]);
  EXPECT_EQ(window.status[kStatusStyleNameField], "Style of C:\\T\\c.theme");
  EXPECT_EQ(services.previews.back(), (PreviewCall{"C:\\T\\c.theme", false}));

  // Only the pending one: a later event without control refreshes nothing.
  services.previews.clear();
  Send({});
  EXPECT_TRUE(services.previews.empty());
}

// Each number lies outside the three rows, so SelectRow leaves nothing selected.
TEST_F(SettingsProgramTest, StoredThemeNumberOutsideTheListSelectsNothing) {
  for (int number : {3, -1, 1000}) {
    SCOPED_TRACE(number);
    // A preset selection proves that start-up clears it and does not merely leave it empty.
    window.selected = {0};
    services.storedRows = {"a.theme", "b.theme", "c.theme"};
    services.storedThemeNumber = number;
    // Start appends the stored rows again on every pass, so the list is emptied first.
    window.rows.clear();
    ASSERT_TRUE(program.Start());
    EXPECT_TRUE(window.selected.empty());
  }
}

// The button is on whenever FileSize finds the link, at any size. A folder without a trailing
// backslash gets one. When the startup folder is unknown, neither "\Vistrel_Launch.lnk" nor the
// bare name is looked up, so the button stays off even though both exist.
TEST_F(SettingsProgramTest, DeactivateButtonFollowsTheAutostartLinkAtStartUp) {
  struct Case {
    const char* name;
    std::string startupFolder;
    std::map<std::string, std::uint64_t> files;
    bool enabled;
    std::string folderKept;
  };
  const Case cases[] = {
      {"link present", "C:\\Startup\\", {{"C:\\Startup\\Vistrel_Launch.lnk", 900}}, true, "C:\\Startup\\"},
      {"empty link counts", "C:\\Startup\\", {{"C:\\Startup\\Vistrel_Launch.lnk", 0}}, true, "C:\\Startup\\"},
      {"backslash appended", "C:\\Startup", {{"C:\\Startup\\Vistrel_Launch.lnk", 9}}, true, "C:\\Startup\\"},
      {"link missing (or a folder)", "C:\\Startup\\", {}, false, "C:\\Startup\\"},
      {"Startup folder unknown", "", {{"\\Vistrel_Launch.lnk", 9}, {"Vistrel_Launch.lnk", 9}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> calls;
    FakeMainWindow fresh(calls);
    FakeServices system(calls);
    system.startupFolder = c.startupFolder;
    system.files = c.files;
    SettingsProgram run(fresh, system);
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(fresh.enabled[kDeactivateButton], c.enabled);
    EXPECT_EQ(run.State().startupFolder, c.folderKept);
  }
}

TEST_F(SettingsProgramTest, SelectionRefreshEnablesByRowKindAndOsVersion) {
  // The length argument keeps all 17 characters, the NUL included, so the std::string ends in
  // .theme while C-string functions see it end at .exe.
  const std::string kWithNul("C:\\T\\Q.exe\0.theme", 17);
  struct Case {
    const char* name;
    int osVersionCode;
    std::set<int> selected;
    Controls enabled;
    std::string status;
    PreviewCall preview;
  };
  // Any selected row turns these on. Only the preview button and the logon sound box vary with the
  // row and the code.
  const Controls selection = {kAddButton, kRemoveButton, kIntervalLabel, kIntervalEndLabel,
                              kIntervalComboBox, kApplyButton, kDeactivateButton, kListFrame,
                              kThemeList};
  auto with = [&](std::initializer_list<int> more) {
    Controls all = selection;
    all.insert(more);
    return all;
  };
  // A .theme row, matched without regard to case as a.THEME shows, turns on the preview button.
  // Codes 85 and 110 turn on the logon sound box, code 80 does not. Any other row counts as a
  // pack. The status shows the style read from the path as typed, while the preview gets the
  // expanded path. From {2, 1}, row 1 is used.
  const Case cases[] = {
      {"nothing selected", 110, {}, kAlwaysEnabled, "", {"", false}},
      {"theme on Windows 7", 80, {0}, with({kPreviewButton}), "Style of %SystemRoot%\\a.THEME",
       {"C:\\Windows\\a.THEME", false}},
      {"theme on Server 2008 R2", 85, {0}, with({kPreviewButton, kLogonSoundCheckBox}),
       "Style of %SystemRoot%\\a.THEME", {"C:\\Windows\\a.THEME", false}},
      {"lowest of several", 110, {2, 1}, with({kLogonSoundCheckBox}), "Style of C:\\b.themepack",
       {"C:\\b.themepack", true}},
      {"desk theme pack", 110, {2}, with({kLogonSoundCheckBox}), "Style of C:\\c.deskthemepack",
       {"C:\\c.deskthemepack", true}},
      {"no extension", 110, {3}, with({kLogonSoundCheckBox}), "Style of C:\\T.d\\readme",
       {"C:\\T.d\\readme", true}},
      // Cut short at the NUL, it would name an executable: no preview and no wallpaper dialog.
      {"a NUL in the path", 110, {4}, with({kLogonSoundCheckBox}), "Style of " + kWithNul, {"", true}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.osVersionCode = c.osVersionCode;
    window.rows = {"%SystemRoot%\\a.THEME", "C:\\b.themepack", "C:\\c.deskthemepack", "C:\\T.d\\readme", kWithNul};
    // Stale values prove that each refresh overwrites the status and the logon box.
    window.status[kStatusStyleNameField] = "old";
    window.enabled[kLogonSoundCheckBox] = false;
    services.previews.clear();
    Select(c.selected);
    EXPECT_EQ(window.EnabledControls(), c.enabled);
    EXPECT_EQ(window.status[kStatusStyleNameField], c.status);
    EXPECT_EQ(services.previews, std::vector<PreviewCall>{c.preview});
    // notThemeFile is true exactly when a row is selected and it is not a .theme file.
    EXPECT_EQ(program.State().notThemeFile, c.preview.themePack && !c.selected.empty());
  }
}

// Row 1000 still has a wallpaper slot and row 1001 does not. The preview is shown for both, but
// the button that opens the wallpaper dialog is on only for row 1000.
TEST_F(SettingsProgramTest, RowsBeyondTheSlotTableShowTheirPreviewButOfferNoWallpaperDialog) {
  Start();
  window.rows.assign(1003, "C:\\T\\x.theme");
  Select({1000});
  EXPECT_TRUE(window.enabled[kPreviewButton]);
  Select({1001});
  EXPECT_FALSE(window.enabled[kPreviewButton]);
  EXPECT_EQ(services.previews.back(), (PreviewCall{"C:\\T\\x.theme", false}));

  // Even a stray click on the disabled button opens nothing there.
  Click(kPreviewButton);
  EXPECT_TRUE(services.wallpaperDialogs.empty());
}

// A double-click on a selected row runs the whole apply sequence: save, apply, link, close, then a
// 500 ms pause.
TEST_F(SettingsProgramTest, DoubleClickOnASelectedRowApplies) {
  Start({"C:\\T\\a.theme", "%SystemRoot%\\b.theme"});
  services.startupFolder = "ignored, start-up already read it";
  // The double-click selects row 1 before it reaches the program.
  window.selected = {1};
  EXPECT_EQ(Send({kThemeList, EventType::DoubleClick}), LoopStep::Leave);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 1", "ApplyTheme %SystemRoot%\\b.theme",
                                           "CreateShortcut", "Close", "Sleep 500"}));
  EXPECT_EQ(program.State().currentThemeNumber, 1);
}

// A double-click with nothing selected calls no service and leaves apply off.
TEST_F(SettingsProgramTest, DoubleClickBesideTheRowsOnlyClearsTheSelection) {
  Start({"C:\\T\\a.theme"});
  Select({0});
  // A double-click on the empty area below the rows clears the selection first.
  window.selected.clear();
  EXPECT_EQ(Send({kThemeList, EventType::DoubleClick}), LoopStep::Continue);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(window.enabled[kApplyButton]);
}

// From the selection {3, 1}, row 1 is stored and applied. The link starts the launcher from the
// program folder in a normal window, with no hotkey and the launcher's own icon.
TEST_F(SettingsProgramTest, ApplyStoresAndAppliesTheLowestSelectedRowAndWritesTheShortcut) {
  Start({"C:\\T\\a.theme", "C:\\T\\b.theme", "C:\\T\\c.theme", "C:\\T\\d.theme"});
  Select({3, 1});
  EXPECT_EQ(Click(kApplyButton), LoopStep::Leave);
  EXPECT_EQ(program.State().currentThemeNumber, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 1", "ApplyTheme C:\\T\\b.theme",
                                           "CreateShortcut", "Close", "Sleep 500"}));
  ASSERT_EQ(services.shortcuts.size(), 1u);
  const ShortcutFields& link = services.shortcuts[0];
  EXPECT_EQ(link.target, "C:\\Programs\\Vistrel\\Vistrel_Launch.exe");
  EXPECT_EQ(link.link, "C:\\Startup\\Vistrel_Launch.lnk");
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.description, "Vistrel-Launcher");
  EXPECT_EQ(link.workingFolder, "C:\\Programs\\Vistrel\\");
  EXPECT_EQ(link.showCommand, 1);
  EXPECT_EQ(link.hotkey, 0);
  EXPECT_EQ(link.iconFile, link.target);
}

// With no startup folder, apply still saves, applies and closes but never calls CreateShortcut.
// With nothing selected it does nothing at all.
TEST_F(SettingsProgramTest, ApplyWithoutStartupFolderWritesNoShortcutAndWithoutSelectionDoesNothing) {
  services.startupFolder = "";
  Start({"C:\\T\\a.theme"});
  window.selected.clear();
  EXPECT_EQ(Click(kApplyButton), LoopStep::Continue);
  EXPECT_TRUE(log.empty());

  Select({0});
  EXPECT_EQ(Click(kApplyButton), LoopStep::Leave);
  EXPECT_TRUE(services.shortcuts.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 0", "ApplyTheme C:\\T\\a.theme", "Close",
                                           "Sleep 500"}));
}

// A save that does not reach the disk: the user is told where and why, nothing is applied or
// linked, and the window stays with its changes, so that a second try can succeed.
TEST_F(SettingsProgramTest, ApplyThatCannotSaveSaysSoAndKeepsTheWindowAndItsChanges) {
  Start({"C:\\T\\a.theme", "C:\\T\\b.theme"});
  services.chosenFiles = {"C:\\T\\c.theme"};
  services.files["C:\\T\\c.theme"] = 10;
  // Adding c.theme makes the list differ from the file, which sets modified.
  Click(kAddButton);
  Select({1});
  log.clear();
  services.saveFault = FileFault::ReadOnly;
  EXPECT_EQ(Click(kApplyButton), LoopStep::Continue);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 1", "Inform Fehler"}));
  EXPECT_EQ(window.focus, kThemeList);
  ASSERT_EQ(services.messages.size(), 1u);
  // The message names the settings file in the settings directory, followed by the fault's reason.
  EXPECT_EQ(services.messages[0].text, SaveFailureMessage("C:\\AppData\\Vistrel\\Vistrel.ini", FileFault::ReadOnly));
  EXPECT_TRUE(services.shortcuts.empty());
  EXPECT_EQ(window.RowCount(), 3);
  EXPECT_TRUE(program.State().modified) << "closing must still ask before the changes are lost";

  log.clear();
  services.saveFault = FileFault::None;
  EXPECT_EQ(Click(kApplyButton), LoopStep::Leave);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 1", "ApplyTheme C:\\T\\b.theme", "CreateShortcut",
                                           "Close", "Sleep 500"}));
}

// Two entries of the file that the window shows alike: the user hears which ones would lose
// characters before anything is saved, and "Nein" saves nothing.
TEST_F(SettingsProgramTest, ApplyAsksBeforeASaveThatWouldWriteQuestionMarks) {
  // Row texts are displayed forms, and storedTexts maps them to what the file holds. The ?mega
  // entry has an empty stored text, while the ?.theme entry has a different one. Only entries
  // without their own stored text are listed, by index: Entry0 and Entry2.
  services.storedTexts = {{"C:\\T\\?mega.theme", ""}, {"C:\\T\\?.theme", "C:\\T\\\xCE\xA9.theme"}};
  Start({"C:\\T\\?mega.theme", "C:\\T\\?.theme", "C:\\T\\?mega.theme"});
  Select({1});
  // No stops before SaveSettings, and the focus returns to the list.
  services.answers = {false};
  EXPECT_EQ(Click(kApplyButton), LoopStep::Continue);
  EXPECT_EQ(log, (std::vector<std::string>{"Ask Frage"}));
  ASSERT_EQ(services.questions.size(), 1u);
  EXPECT_EQ(services.questions[0].text,
            QuestionMarksMessage({"[Themes] Entry0 = C:\\T\\?mega.theme", "[Themes] Entry2 = C:\\T\\?mega.theme"}));
  EXPECT_EQ(window.focus, kThemeList);

  log.clear();
  // Yes goes on to save, and the displayed text is what gets applied.
  services.answers = {true};
  EXPECT_EQ(Click(kApplyButton), LoopStep::Leave);
  EXPECT_EQ(log, (std::vector<std::string>{"Ask Frage", "SaveSettings 1", "ApplyTheme C:\\T\\?.theme",
                                           "CreateShortcut", "Close", "Sleep 500"}));
}

// Each of the six faults gives the same lead sentence and path, a blank line, and then that
// fault's own reason.
TEST(SaveFailureMessage, NamesTheFileAndTheReasonInGerman) {
  const std::string path = "C:\\Users\\u\\AppData\\Roaming\\Vistrel\\Vistrel.ini";
  const std::pair<FileFault, std::string> cases[] = {
      {FileFault::ReadOnly, "Die Datei ist schreibgesch\xFCtzt."},
      {FileFault::InUse, "Die Datei wird von einem anderen Programm verwendet."},
      {FileFault::AccessDenied, "Der Zugriff auf die Datei oder ihren Ordner wurde verweigert."},
      {FileFault::DiskFull, "Der Datentr\xE4ger ist voll."},
      {FileFault::NotFound, "Der Ordner ist nicht vorhanden."},
      {FileFault::Other, "Die Datei konnte nicht geschrieben werden."},
  };
  for (const auto& [fault, reason] : cases) {
    EXPECT_EQ(SaveFailureMessage(path, fault),
              "Die Einstellungen konnten nicht gespeichert werden: " + path + "\n\n" + reason);
  }
}

// A link that cannot be written leaves the rotation unstarted: the user is told where, in
// German, and keeps the window to try again; the theme has been saved and applied by then.
TEST_F(SettingsProgramTest, ApplyKeepsTheWindowAndNamesTheFolderWhenTheShortcutCannotBeWritten) {
  // The folder contains a non-ASCII byte and must come back unchanged in the message, without its
  // trailing backslash.
  services.startupFolder = "C:\\Users\\J\xFCrgen\\Startup\\";
  Start({"C:\\T\\a.theme"});
  Select({0});
  services.shortcutFails = true;
  // Continue keeps the window open after a failed link, although the theme was already saved and
  // applied.
  EXPECT_EQ(Click(kApplyButton), LoopStep::Continue);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 0", "ApplyTheme C:\\T\\a.theme",
                                           "CreateShortcut", "Inform Fehler"}));
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text,
            "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht angelegt werden. "
            "Ohne sie wechseln die Themes nicht.\r\n\r\nOrdner: C:\\Users\\J\xFCrgen\\Startup");
  EXPECT_FALSE(window.closed);
  EXPECT_TRUE(window.enabled[kApplyButton]);
  EXPECT_EQ(window.focus, kThemeList);
  EXPECT_FALSE(program.State().modified) << "the settings are saved; closing has nothing to ask";

  // Once the folder allows it, the next click ends the program as usual.
  log.clear();
  services.shortcutFails = false;
  EXPECT_EQ(Click(kApplyButton), LoopStep::Leave);
  EXPECT_EQ(log, (std::vector<std::string>{"SaveSettings 0", "ApplyTheme C:\\T\\a.theme",
                                           "CreateShortcut", "Close", "Sleep 500"}));
}

// When RemoveFile fails after Yes, the button stays on and the error names the folder without its
// trailing backslash.
TEST_F(SettingsProgramTest, DeactivateKeepsItsButtonAndNamesTheFolderWhenTheLinkStays) {
  Start({"a.theme"});
  services.removeFails = true;
  services.answers = {true};
  Click(kDeactivateButton);
  EXPECT_TRUE(window.enabled[kDeactivateButton]) << "the launcher still runs at every sign-in";
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0],
            (Question{"Fehler", "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht "
                                "entfernt werden. Die Themes wechseln weiter bei jeder Anmeldung."
                                "\r\n\r\nOrdner: C:\\Startup"}));
  EXPECT_EQ(window.focus, kThemeList);
}

// The dialog starts in the folder of the lowest selected row, or of the last row when none is
// selected. A drive root keeps its backslash, forward slashes are kept, and a bare file name gives
// no folder. No Start is needed for this.
TEST_F(SettingsProgramTest, AddAsksForThemeFilesStartingInTheFolderOfTheSelectedOrLastRow) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::set<int> selected;
    std::string folder;
  };
  const Case cases[] = {
      {"empty list", {}, {}, ""},
      {"last row", {"C:\\A\\a.theme", "D:\\B\\b.theme"}, {}, "D:\\B"},
      {"first selected", {"C:\\A\\a.theme", "D:\\B\\b.theme", "E:\\C\\c.theme"}, {2, 1}, "D:\\B"},
      {"drive root", {"C:\\a.theme"}, {0}, "C:\\"},
      {"forward slashes", {"C:/A/a.theme"}, {0}, "C:/A/"},
      {"no folder", {"a.theme"}, {0}, ""},
      {"share", {"\\\\server\\share\\a.theme"}, {0}, "\\\\server\\share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.rows = c.rows;
    window.selected = c.selected;
    // Every expected folder exists, so each case's row folder is the one taken.
    services.folders = {"C:\\A", "D:\\B", "E:\\C", "C:\\", "C:/A/", "\\\\server\\share"};
    services.fileRequests.clear();
    Click(kAddButton);
    ASSERT_EQ(services.fileRequests.size(), 1u);
    const OpenFileRequest& request = services.fileRequests[0];
    EXPECT_EQ(request.initialFolder, c.folder);
    EXPECT_EQ(request.title, "Theme(s) w\xE4hlen");
    EXPECT_EQ(request.filter,
              "All Supported Themes|*.theme;*.deskthemepack;*.themepack|Themes (*.theme)|*.theme|"
              "Win7-ThemePacks (*.themepack)|*.themepack|Win8-ThemePacks (*.deskthemepack)|*.deskthemepack");
    EXPECT_EQ(request.capacity, 512000u);
    EXPECT_EQ(window.focus, kThemeList);
  }
}

// Of six picks, the empty file, the missing one and the folder are skipped. Duplicates such as
// old.theme are added again, giving four rows.
TEST_F(SettingsProgramTest, AddAppendsNonEmptyFilesAndSkipsEmptyMissingAndFolders) {
  Start({"C:\\T\\old.theme"});
  Select({0});
  services.files["C:\\T\\new.theme"] = 4000;
  services.files["C:\\T\\empty.theme"] = 0;
  services.files["C:\\T\\pack.themepack"] = 1;
  services.files["C:\\T\\old.theme"] = 10;
  services.chosenFiles = {"C:\\T\\empty.theme", "C:\\T\\new.theme", "C:\\T\\gone.theme",
                          "C:\\T\\folder.theme", "C:\\T\\pack.themepack", "C:\\T\\old.theme"};
  Click(kAddButton);
  EXPECT_EQ(window.rows, (std::vector<std::string>{"C:\\T\\old.theme", "C:\\T\\new.theme",
                                                    "C:\\T\\pack.themepack", "C:\\T\\old.theme"}));
  // The first added row is selected (and shown), so that it can be applied at once.
  EXPECT_EQ(window.selected, (std::set<int>{1}));
  EXPECT_TRUE(program.State().refreshPending);
  EXPECT_TRUE(program.State().modified);
}

// Fallback order: the folder used last, then the folder of the selected or last row, then the
// Themes folder under LOCALAPPDATA, then the one under WINDIR. If none of these exists, the result
// is empty and the dialog chooses.
TEST_F(SettingsProgramTest, AddStartsInTheFolderUsedLastElseWhereWindowsKeepsThemes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::set<std::string> folders;  // those that exist
    std::string folder;
  };
  const std::string userThemes = "C:\\Users\\u\\AppData\\Local\\Microsoft\\Windows\\Themes";
  const std::string windowsThemes = "C:\\Windows\\Resources\\Themes";
  const Case cases[] = {
      {"the user's themes first", {}, {userThemes, windowsThemes}, userThemes},
      {"then the system's", {}, {windowsThemes}, windowsThemes},
      {"neither: the system's choice", {}, {}, ""},
      {"a row's folder wins", {"D:\\B\\b.theme"}, {"D:\\B", userThemes}, "D:\\B"},
      {"a row without a folder", {"b.theme"}, {windowsThemes}, windowsThemes},
      {"a row's folder gone", {"D:\\B\\b.theme"}, {userThemes}, userThemes},
      {"a row's drive gone, nothing else", {"Q:\\b.theme"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServices fresh(log);
    fresh.folders = c.folders;
    // Only these two names expand, so each fallback resolves to one of the paths above.
    fresh.environment = {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}, {"WINDIR", "C:\\Windows"}};
    FakeMainWindow freshWindow(log);
    SettingsProgram freshProgram(freshWindow, fresh);
    freshWindow.rows = c.rows;
    freshProgram.HandleEvent({kAddButton});
    ASSERT_EQ(fresh.fileRequests.size(), 1u);
    EXPECT_EQ(fresh.fileRequests[0].initialFolder, c.folder);
  }

  // Once files were added, the next "Hinzufügen" starts in their folder, whatever is selected.
  Start({"C:\\A\\a.theme"});
  services.folders = {"C:\\A", "E:\\Neu"};
  services.files["E:\\Neu\\n.theme"] = 10;
  services.chosenFiles = {"E:\\Neu\\n.theme"};
  Click(kAddButton);
  // With chosenFiles empty, later dialogs add nothing and leave the remembered folder as it was.
  services.chosenFiles.clear();
  Select({0});
  Click(kAddButton);
  EXPECT_EQ(services.fileRequests.back().initialFolder, "E:\\Neu");
  // That folder removed meanwhile (a stick pulled out): the selected row's folder instead.
  services.folders.erase("E:\\Neu");
  Click(kAddButton);
  EXPECT_EQ(services.fileRequests.back().initialFolder, "C:\\A");
}

// A cancelled dialog and a pick with only unusable files both leave the list and modified
// untouched, so closing asks nothing.
TEST_F(SettingsProgramTest, AddingNothingLeavesTheProgramUnchanged) {
  Start({"C:\\T\\old.theme"});
  services.files["C:\\T\\empty.theme"] = 0;
  for (const std::vector<std::string>& chosen : {std::vector<std::string>{},  // cancelled
                                          {"C:\\T\\empty.theme", "C:\\T\\deleted.theme"}}) {
    services.chosenFiles = chosen;
    Click(kAddButton);
    EXPECT_EQ(window.rows.size(), 1u);
    EXPECT_FALSE(program.State().modified);
    EXPECT_EQ(Send({.closeRequest = true}), LoopStep::Leave) << "asked although nothing changed";
  }
  EXPECT_TRUE(services.questions.empty());
}

// Rows accumulate over the cases: the first two each add new.theme, giving 2 and then 3 rows, and
// the rest add none. With 3 left out and 2 for their folder, the user gets one single-file message
// and then a folder message counting 2.
TEST_F(SettingsProgramTest, NamesTheCodePageCannotHoldAreCountedInOneMessage) {
  Start({"C:\\T\\old.theme"});
  services.files["C:\\T\\new.theme"] = 4000;
  struct Case {
    std::vector<std::string> chosen;
    int leftOut;
    std::size_t rows;
    std::vector<Question> messages;
    int forFolder = 0;  // of those left out
  };
  const std::string folder =
      " Dateien konnten nicht hinzugef\xFCgt werden, weil der Name ihres Ordners Zeichen enth\xE4lt, die "
      "Vistrel nicht verarbeiten kann. Verschieben Sie die Dateien in einen anderen Ordner oder benennen Sie "
      "den Ordner um.";
  const std::string plural =
      " Dateien konnten nicht hinzugef\xFCgt werden, weil ihre Namen Zeichen enthalten, die Vistrel nicht "
      "verarbeiten kann. Benennen Sie die Dateien um und f\xFCgen Sie sie dann hinzu.";
  const Case cases[] = {
      {{"C:\\T\\new.theme"}, 0, 2, {}},
      {{"C:\\T\\new.theme"}, 1, 3,
       {{"Theme(s) w\xE4hlen",
         "1 Datei konnte nicht hinzugef\xFCgt werden, weil ihr Name Zeichen enth\xE4lt, die Vistrel nicht "
         "verarbeiten kann. Benennen Sie die Datei um und f\xFCgen Sie sie dann hinzu."}}},
      {{}, 12, 3, {{"Theme(s) w\xE4hlen", "12" + plural}}},
      // Renaming the files cannot help when their folder's name is the cause.
      {{}, 4, 3, {{"Theme(s) w\xE4hlen", "4" + folder}}, 4},
      {{}, 3, 3, {{"Theme(s) w\xE4hlen", "1 Datei konnte nicht hinzugef\xFCgt werden, weil ihr Name Zeichen "
                                        "enth\xE4lt, die Vistrel nicht verarbeiten kann. Benennen Sie die Datei um "
                                        "und f\xFCgen Sie sie dann hinzu."},
                   {"Theme(s) w\xE4hlen", "2" + folder}}, 2},
  };
  for (const Case& c : cases) {
    services.messages.clear();
    services.chosenFiles = c.chosen;
    services.chosenFilesLeftOut = c.leftOut;
    services.chosenFilesFolderLeftOut = c.forFolder;
    Click(kAddButton);
    EXPECT_EQ(window.rows.size(), c.rows);
    EXPECT_EQ(services.messages, c.messages);
    EXPECT_EQ(window.focus, kThemeList);
  }
}

// Removing rows 0, 2 and 3 leaves r1 and r4, and their wallpaper slots move with them: slot 0
// takes T1, slot 1 takes T4, and slot 2 is emptied. The refresh waits for the next event.
TEST_F(SettingsProgramTest, RemoveTakesEverySelectedRowAfterOneQuestionKeepingSlotsInStep) {
  Start({"r0", "r1", "r2", "r3", "r4"});
  SettingsProgramState& state = program.State();
  for (int i = 0; i < 5; ++i) state.wallpaperSlots.SetSlot(i, "T" + std::to_string(i));
  Select({0, 2, 3});

  services.answers = {false};
  Click(kRemoveButton);
  EXPECT_EQ(window.rows.size(), 5u);
  EXPECT_FALSE(state.modified);
  EXPECT_EQ(window.focus, kThemeList);

  services.answers = {true};
  window.focus = kNoControl;
  Click(kRemoveButton);
  // The literal is split because the letters c and h would otherwise continue the hex escape.
  const Question remove{"Frage", "M\xF6"
                                 "chten Sie die gew\xE4hlten Themes wirklich aus der Liste entfernen ?"};
  EXPECT_EQ(services.questions, (std::vector<Question>{remove, remove}));
  EXPECT_EQ(window.rows, (std::vector<std::string>{"r1", "r4"}));
  EXPECT_EQ(Slot(0), "T1");
  EXPECT_EQ(Slot(1), "T4");
  EXPECT_EQ(Slot(2), "");
  EXPECT_TRUE(state.modified);
  EXPECT_EQ(window.focus, kThemeList);
  EXPECT_TRUE(window.enabled[kApplyButton]) << "refreshed too early";

  // The next event of any kind refreshes: the selected rows are gone.
  Send({});
  EXPECT_FALSE(window.enabled[kRemoveButton]);
  EXPECT_FALSE(window.enabled[kApplyButton]);
  EXPECT_EQ(window.status[kStatusStyleNameField], "");
  EXPECT_EQ(services.previews.back(), (PreviewCall{"", false}));
}

// With nothing selected, no question is asked and the list is untouched.
TEST_F(SettingsProgramTest, RemoveWithoutSelectionAsksNothing) {
  Start({"r0"});
  window.selected.clear();
  Click(kRemoveButton);
  EXPECT_TRUE(services.questions.empty());
  EXPECT_EQ(window.rows.size(), 1u);
}

// The Delete key in the list follows the same rule as the button: no selection means no question,
// and one question covers all selected rows.
TEST_F(SettingsProgramTest, DeleteKeyInTheListRemovesLikeEntfernenOnlyWithASelection) {
  Start({"r0", "r1", "r2"});
  const Question remove{"Frage", "M\xF6"
                                 "chten Sie die gew\xE4hlten Themes wirklich aus der Liste entfernen ?"};
  // Nothing selected: "Entfernen" is disabled, and so is the key.
  window.selected.clear();
  EXPECT_EQ(Send({kThemeList, EventType::DeleteKey}), LoopStep::Continue);
  EXPECT_TRUE(services.questions.empty());
  EXPECT_FALSE(window.enabled[kRemoveButton]);

  window.selected = {0, 2};
  services.answers = {false};
  Send({kThemeList, EventType::DeleteKey});
  EXPECT_EQ(services.questions, std::vector<Question>{remove});
  EXPECT_EQ(window.rows.size(), 3u);
  EXPECT_FALSE(program.State().modified);

  services.answers = {true};
  Send({kThemeList, EventType::DeleteKey});
  EXPECT_EQ(window.rows, std::vector<std::string>{"r1"});
  EXPECT_TRUE(program.State().modified);
  EXPECT_EQ(window.focus, kThemeList);
}

// Removing rows 1001 and 1002, which lie beyond the table, leaves slots 999 and 1000 as they are.
// After row 5 is removed, r1000 moves to 999 and takes T1000 with it. The appended row reaches
// index 1000 with an empty slot, not T1000.
TEST_F(SettingsProgramTest, RemovingAroundTheEndOfTheSlotTableGivesNoThemeAStrangersWallpapers) {
  Start();
  window.rows.clear();
  for (int i = 0; i < 1003; ++i) window.rows.push_back("r" + std::to_string(i));
  SettingsProgramState& state = program.State();
  state.wallpaperSlots.SetSlot(999, "T999");
  state.wallpaperSlots.SetSlot(1000, "T1000");

  Select({1002, 1001});  // beyond the table: the table stays as it is
  services.answers = {true};
  Click(kRemoveButton);
  EXPECT_EQ(window.rows.size(), 1001u);
  EXPECT_EQ(Slot(999), "T999");
  EXPECT_EQ(Slot(1000), "T1000");

  window.rows.push_back("r1001 again");
  Select({5});
  services.answers = {true};
  Click(kRemoveButton);
  EXPECT_EQ(window.rows[999], "r1000");
  EXPECT_EQ(Slot(999), "T1000");
  EXPECT_EQ(window.rows[1000], "r1001 again");
  EXPECT_EQ(Slot(1000), "") << "the row from beyond the table took over a removed theme's list";
}

// Only a Change event whose value differs from loadedInterval sets modified, and returning to the
// loaded value does not clear it.
TEST_F(SettingsProgramTest, IntervalCountsAsChangeOnlyWhenItDiffersFromTheLoadedOne) {
  Start({"a.theme"});
  program.State().loadedInterval = 3;
  window.interval = 3;
  Send({kIntervalComboBox, EventType::Change});
  EXPECT_FALSE(program.State().modified);

  window.interval = 5;
  Send({kIntervalComboBox, EventType::Other});  // opening the list is no change
  EXPECT_FALSE(program.State().modified);
  Send({kIntervalComboBox, EventType::Change});
  EXPECT_TRUE(program.State().modified);

  window.interval = 3;
  Send({kIntervalComboBox, EventType::Change});
  EXPECT_TRUE(program.State().modified) << "choosing the loaded interval again cleared the flag";
}

// The same Change event keeps the focus where it is when it comes from the keyboard, and hands it
// to the list when it comes from the mouse.
TEST_F(SettingsProgramTest, KeyboardChangesKeepTheFocusAndMouseChoicesHandItToTheList) {
  Start({"a.theme"});
  window.interval = 2;
  for (const int control : {kIntervalComboBox, kLogonSoundCheckBox}) {
    for (const bool byMouse : {false, true}) {
      SCOPED_TRACE(control);
      window.focus = control;
      // Designated initializers must follow the members' declaration order, which here is source,
      // type, byMouse.
      Send({.source = control, .type = EventType::Change, .byMouse = byMouse});
      EXPECT_EQ(window.focus, byMouse ? kThemeList : control) << (byMouse ? "mouse" : "keyboard");
    }
  }
  EXPECT_TRUE(program.State().modified);
}

// A change makes closing ask. No keeps the window and moves the focus to the list, while Yes
// leaves without calling SaveSettings.
TEST_F(SettingsProgramTest, CloseAsksOnlyAfterAChangeAndNoKeepsTheWindow) {
  Start({"a.theme"});
  window.focus = kAddButton;
  Click(kLogonSoundCheckBox);
  EXPECT_TRUE(program.State().modified);

  window.focus = kAddButton;
  services.answers = {false};
  EXPECT_EQ(Send({.closeRequest = true}), LoopStep::Continue);
  EXPECT_EQ(window.focus, kThemeList);
  services.answers = {true};
  EXPECT_EQ(Send({.closeRequest = true}), LoopStep::Leave);
  const Question close{"Programm beenden", "M\xF6"
                                           "chten Sie wirklich alle \xC4nderungen verwerfen ?"};
  EXPECT_EQ(services.questions, (std::vector<Question>{close, close}));
  EXPECT_TRUE(log.size() == 2 && log[0] == "Ask Programm beenden") << "closing saved something";

  // End releases the preview before closing the window.
  program.End();
  EXPECT_EQ(log.back(), "Close");
  EXPECT_EQ(log[log.size() - 2], "ReleasePreview");
}

// Only Yes deletes the link and turns the button off. Either answer returns the focus to the list,
// and the settings file is not marked as changed.
TEST_F(SettingsProgramTest, DeactivateDeletesTheLinkOnlyOnYes) {
  Start({"a.theme"});
  const std::string link = "C:\\Startup\\Vistrel_Launch.lnk";
  ASSERT_TRUE(window.enabled[kDeactivateButton]);
  services.answers = {false};
  Click(kDeactivateButton);
  EXPECT_TRUE(services.deleted.empty());
  EXPECT_TRUE(window.enabled[kDeactivateButton]);
  EXPECT_EQ(window.focus, kThemeList);

  services.answers = {true};
  window.focus = kNoControl;
  Click(kDeactivateButton);
  EXPECT_EQ(services.deleted, std::vector<std::string>{link});
  EXPECT_FALSE(window.enabled[kDeactivateButton]);
  EXPECT_EQ(window.focus, kThemeList);
  const Question stop{"Frage", "M\xF6"
                               "chten Sie die Rotation wirklich stoppen ?"};
  EXPECT_EQ(services.questions, (std::vector<Question>{stop, stop}));
  EXPECT_FALSE(program.State().modified) << "the settings file is not concerned";
}

// The dialog gets the path as typed and the row index, and only a confirmed dialog sets modified.
TEST_F(SettingsProgramTest, ConfirmedWallpaperDialogCountsAsChange) {
  Start({"C:\\a.theme", "%SystemRoot%\\b.theme"});
  Select({1});
  Click(kPreviewButton);
  EXPECT_FALSE(program.State().modified);
  services.wallpaperDialogConfirms = true;
  Click(kPreviewButton);
  EXPECT_TRUE(program.State().modified);
  using Call = std::pair<std::string, int>;
  EXPECT_EQ(services.wallpaperDialogs,
            (std::vector<Call>{{"%SystemRoot%\\b.theme", 1}, {"%SystemRoot%\\b.theme", 1}}));
}

// The program and startup folders are joined directly onto the launcher's file name and the link's
// file name.
TEST(AutostartShortcut, TargetsTheLauncherBesideTheProgram) {
  const ShortcutFields fields = AutostartShortcut("D:\\Tools\\", "C:\\Start\\");
  EXPECT_EQ(fields.target, "D:\\Tools\\Vistrel_Launch.exe");
  EXPECT_EQ(fields.workingFolder, "D:\\Tools\\");
  EXPECT_EQ(fields.link, "C:\\Start\\Vistrel_Launch.lnk");
}

}  // namespace
}  // namespace vistrel
