// A settings file that is there but cannot be read is never replaced unread: not by the settings
// program's "Übernehmen", not by the launcher.
#include <gtest/gtest.h>

#include "FakeFileStorage.h"
#include "launcher/LauncherRun.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsProgram.h"
#include "settings/SettingsTexts.h"
#include "tests/native/SettingsProgramFakes.h"

namespace vistrel {
namespace {

using testing::FakeFileStorage;
using testing::FakeMainWindow;
using testing::FakeServices;
using Retry = SettingsServices::Retry;

// The settings folder the launcher's fake returns from PrepareSettingsDirectory; kFile inside it
// is the one settings file every test reads, locks or checks.
const std::string kDir = "C:\\AppData\\Vistrel\\";
const std::string kFile = kDir + "Vistrel.ini";

// Stored settings with two themes (A as Entry0, B as Entry1), CurrentThemeNumber 1, Day 2,
// StepWide 3 and a wallpaper list in slot 1; tests compare the file to this text byte for byte to
// show that nothing was written.
const std::string kStored =
    "; Vistrel configuration file - please do not change this lines!\r\n; \r\n"
    "[WindowsStartUp]\r\n; \r\nPlayStartSound = 1\r\n; \r\n"
    "[Rotation]\r\n; \r\nStepWide = 3\r\n; \r\n"
    "[LastChange]\r\n; \r\nDay = 2\r\nCurrentThemeNumber = 1\r\n; \r\n"
    "[Themes]\r\n; \r\nEntry0 = C:\\T\\A.theme\r\nEntry1 = C:\\T\\B.theme\r\n; \r\n"
    "[Wallpapers]\r\n; \r\nEntry1 = C:\\W\\b1.jpg*C:\\W\\b2.jpg*1\r\n";

// The table states the rule in full: a file read at start-up (None) or missing then (NotFound) is
// written whatever it is now; a file unread at start-up is merged first if it reads now, written
// if it has gone, and asked about if it is still unread.
TEST(StepBeforeSave, OnlyAFileUnreadAtStartUpIsReadAgainAndNeverWrittenOverUnasked) {
  // Each fault here means the file is there but could not be read; None and NotFound are left out
  // because they are not such a case.
  constexpr FileFault kUnread[] = {FileFault::InUse,    FileFault::AccessDenied, FileFault::Folder,
                                   FileFault::TooLarge, FileFault::ReadError,    FileFault::Other};
  struct Case {
    FileFault atStart;
    FileFault now;
    SaveStep step;
  };
  // Four fixed cases, then eight per unread fault below: 4 + 6 × 8 = 52 pairs in all.
  std::vector<Case> cases = {
      {FileFault::None, FileFault::None, SaveStep::Write},
      {FileFault::None, FileFault::InUse, SaveStep::Write},  // the save itself then says it is held
      {FileFault::NotFound, FileFault::None, SaveStep::Write},
      {FileFault::NotFound, FileFault::TooLarge, SaveStep::Write},
  };
  for (FileFault atStart : kUnread) {
    cases.push_back({atStart, FileFault::None, SaveStep::MergeFirst});
    cases.push_back({atStart, FileFault::NotFound, SaveStep::Write});
    for (FileFault now : kUnread) cases.push_back({atStart, now, SaveStep::AskFirst});
  }
  for (const Case& c : cases) {
    // The streamed enum numbers name the failing pair, since the loop otherwise reports only the
    // expected step.
    EXPECT_EQ(StepBeforeSave(c.atStart, c.now), c.step)
        << static_cast<int>(c.atStart) << " then " << static_cast<int>(c.now);
  }
}

// The window and the services log into the same vector, so a test can check the order of calls
// across both.
class UnreadSettingsTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  FakeMainWindow window{log};
  FakeServices services{log};
  SettingsProgram program{window, services};
  FakeFileStorage files;

  // The storage starts with kStored, and the services read settings through it only because of the
  // pointer set here.
  void SetUp() override {
    files.files[kFile] = kStored;
    services.settingsFiles = &files;
    services.files[services.startupFolder + "Vistrel_Launch.lnk"] = 1200;
  }
  // The theme list texts in row order, for comparing the whole list in one expectation.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    rows.reserve(window.RowCount());
    for (int row = 0; row < window.RowCount(); ++row) rows.push_back(window.RowText(row));
    return rows;
  }
  // The user adds a theme and clicks "Übernehmen".
  LoopStep AddAndApply(const std::string& path) {
    // chosenFiles answers the file picker that Add opens, and giving the path a size makes the
    // fake report the file as present.
    services.chosenFiles = {path};
    services.files[path] = 100;
    program.HandleEvent({kAddButton});
    return program.HandleEvent({kApplyButton});
  }
};

// Each way a file can be there and still not be read: the user is told which file and why,
// may go on with an empty list, and "Übernehmen" then asks first, "Nein" keeping the file.
TEST_F(UnreadSettingsTest, AtStartUpTheUserHearsWhyAndTheFileIsKeptUnlessReplacingIsConfirmed) {
  // `make` puts one fault on a fresh storage; `reason` is the text that both the start-up message
  // and the later question must contain.
  struct Case {
    const char* what;
    std::function<void(FakeFileStorage&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"held by another program", [](FakeFileStorage& f) { f.locked.insert(kFile); }, texts::kSaveFailedInUse},
      {"a folder", [](FakeFileStorage& f) { f.unopenable[kFile] = FileFault::Folder; }, texts::kFileIsFolder},
      {"access denied", [](FakeFileStorage& f) { f.unopenable[kFile] = FileFault::AccessDenied; },
       texts::kSaveFailedAccessDenied},
      {"too large", [](FakeFileStorage& f) { f.unreadable[kFile] = FileFault::TooLarge; }, texts::kFileTooLarge},
      {"a read error midway", [](FakeFileStorage& f) { f.unreadable[kFile] = FileFault::ReadError; },
       texts::kFileReadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each fault runs twice on fresh objects, "Nein" then "Ja", so messages and calls from one run
    // cannot leak into the other.
    for (const bool replace : {false, true}) {
      std::vector<std::string> calls;
      FakeMainWindow fresh(calls);
      FakeServices system(calls);
      SettingsProgram run(fresh, system);
      FakeFileStorage storage;
      storage.files[kFile] = kStored;
      c.make(storage);
      system.settingsFiles = &storage;
      // First "Wiederholen", then go on: this is why exactly two messages are expected below.
      system.retryAnswers = {Retry::TryAgain, Retry::Continue};
      ASSERT_TRUE(run.Start());
      // Asked twice: "Wiederholen" read it again, in vain.
      ASSERT_EQ(system.messages.size(), 2U);
      const std::string& message = system.messages[0].text;
      EXPECT_EQ(system.messages[0].caption, texts::kUnreadCaption);
      EXPECT_NE(message.find(kFile), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_NE(message.find("Wiederholen"), std::string::npos);
      // Nothing from the unread file reaches the window.
      EXPECT_EQ(fresh.RowCount(), 0);

      system.chosenFiles = {"C:\\T\\C.theme"};
      system.files["C:\\T\\C.theme"] = 100;
      run.HandleEvent({kAddButton});
      // The single answer to the question that "Übernehmen" asks.
      system.answers = {replace};
      // Cleared so that calls.front() is the first call the click makes.
      calls.clear();
      const LoopStep step = run.HandleEvent({kApplyButton});
      ASSERT_FALSE(system.questions.empty());
      EXPECT_NE(system.questions.back().text.find(c.reason), std::string::npos);
      // The click tries to merge first and, the file still being unread, then asks with "Nein" as
      // the default.
      EXPECT_EQ(calls.front(), "MergeStoredSettings");
      EXPECT_EQ(calls[1], "AskNoByDefault " + std::string(texts::kUnreadCaption));
      if (replace) {
        // Said "Ja": what the window holds is stored, where the file can be written at all.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SaveSettings 0"), calls.end());
        // Only a save that let the program leave is checked for content, since a folder or a
        // denied file cannot take the text.
        if (step == LoopStep::Leave) {
          EXPECT_NE(storage.files[kFile].find("Entry0 = C:\\T\\C.theme"), std::string::npos);
        }
      } else {
        // "Nein": the file keeps its bytes, no save is made, the program stays open and the added
        // theme stays listed.
        EXPECT_EQ(storage.files[kFile], kStored);
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "SaveSettings 0"), calls.end());
        EXPECT_EQ(step, LoopStep::Continue);
        EXPECT_EQ(fresh.RowCount(), 1);  // the window keeps the user's work
      }
    }
  }
}

// StepBeforeSave gives MergeFirst here: unread at start-up, readable at the click.
TEST_F(UnreadSettingsTest, HeldAtStartUpAndLetGoBeforeUebernehmenKeepsTheStoredThemes) {
  files.locked.insert(kFile);
  services.retryAnswers = {Retry::Continue};
  ASSERT_TRUE(program.Start());
  program.HandleEvent({});
  files.locked.clear();  // the other program lets go
  // The first click shows the stored themes ahead of the new one, with nothing written yet.
  EXPECT_EQ(AddAndApply("C:\\T\\C.theme"), LoopStep::Continue);
  EXPECT_EQ(files.files[kFile], kStored);
  EXPECT_EQ(services.messages.back().caption, texts::kMergedCaption);
  // Stored A and B come first, the new C last and selected (row 2); the interval 3 is the stored
  // StepWide, and slot 1 keeps B's stored wallpapers.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"C:\\T\\A.theme", "C:\\T\\B.theme", "C:\\T\\C.theme"}));
  EXPECT_EQ(window.FirstSelectedRow(), 2);
  EXPECT_EQ(window.IntervalSelection(), 3);
  EXPECT_EQ(program.State().wallpaperSlots.Slot(1), "C:\\W\\b1.jpg*C:\\W\\b2.jpg*1");
  // The second stores all three, with the new theme as the current one.
  EXPECT_EQ(program.HandleEvent({kApplyButton}), LoopStep::Leave);
  const std::string& saved = files.files[kFile];
  for (const char* kept : {"Entry0 = C:\\T\\A.theme", "Entry1 = C:\\T\\B.theme", "Entry2 = C:\\T\\C.theme",
                           "StepWide = 3", "CurrentThemeNumber = 2", "Entry1 = C:\\W\\b1.jpg*C:\\W\\b2.jpg*1"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  }
}

// The user's b.THEME matches stored B regardless of case and is dropped, while B keeps its stored
// spelling; the wallpapers chosen for the user's row 0 move to B's slot 1, replacing the stored
// list there.
TEST_F(UnreadSettingsTest, MergeKeepsWhatTheUserChoseAndTakesNoThemeTwice) {
  files.unreadable[kFile] = FileFault::ReadError;
  services.retryAnswers = {Retry::Continue};
  ASSERT_TRUE(program.Start());
  program.HandleEvent({});
  // B again (in another letter case) with wallpapers chosen now, and an interval chosen now.
  window.AppendRows({"C:\\T\\b.THEME", "C:\\T\\D.theme"});
  program.State().wallpaperSlots.SetSlot(0, "C:\\W\\new.jpg*0");
  // The Change event is what makes the program take the combo box value 5.
  window.interval = 5;
  program.HandleEvent({kIntervalComboBox, EventType::Change});
  // Row 1 is D in the user's list; after the merge D is row 2, and the selection follows it.
  window.selected = {1};
  program.HandleEvent({kThemeList, EventType::Change});
  // The file reads again before the click, so the click merges instead of asking.
  files.unreadable.clear();
  EXPECT_EQ(program.HandleEvent({kApplyButton}), LoopStep::Continue);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"C:\\T\\A.theme", "C:\\T\\B.theme", "C:\\T\\D.theme"}));
  EXPECT_EQ(program.State().wallpaperSlots.Slot(1), "C:\\W\\new.jpg*0");
  EXPECT_EQ(program.State().wallpaperSlots.Slot(2), "");
  EXPECT_EQ(window.IntervalSelection(), 5);
  EXPECT_EQ(window.FirstSelectedRow(), 2);
}

TEST_F(UnreadSettingsTest, CancelEndsTheProgramAndAFileGoneMeanwhileIsSimplyWritten) {
  files.locked.insert(kFile);
  // With no retry answers the fake answers "Abbrechen", and Start fails without touching the file.
  ASSERT_FALSE(program.Start());  // no answer: "Abbrechen"
  EXPECT_EQ(files.files[kFile], kStored);

  std::vector<std::string> calls;
  FakeMainWindow fresh(calls);
  FakeServices system(calls);
  SettingsProgram run(fresh, system);
  // This run shares the same storage, so it sees the file that was held before.
  system.settingsFiles = &files;
  system.retryAnswers = {Retry::Continue};
  ASSERT_TRUE(run.Start());
  files.locked.clear();
  // Gone by the time of the click: NotFound now means a plain write with no merge or question, and
  // the program leaves.
  files.files.erase(kFile);
  system.chosenFiles = {"C:\\T\\C.theme"};
  system.files["C:\\T\\C.theme"] = 100;
  run.HandleEvent({kAddButton});
  EXPECT_EQ(run.HandleEvent({kApplyButton}), LoopStep::Leave);
  EXPECT_NE(files.files[kFile].find("Entry0 = C:\\T\\C.theme"), std::string::npos);
}

// The launcher that could not read the file plays nothing, applies nothing and writes nothing;
// a file held only for a moment is read after a pause.
TEST(RunLauncherOnUnreadSettings, WritesNothingAndAppliesNothing) {
  struct Case {
    const char* what;
    std::function<void(FakeFileStorage&)> make;
  };
  const Case cases[] = {
      {"held", [](FakeFileStorage& f) { f.locked.insert(kFile); }},
      {"a folder", [](FakeFileStorage& f) { f.unopenable[kFile] = FileFault::Folder; }},
      {"access denied", [](FakeFileStorage& f) { f.unopenable[kFile] = FileFault::AccessDenied; }},
      {"too large", [](FakeFileStorage& f) { f.unreadable[kFile] = FileFault::TooLarge; }},
      {"a read error", [](FakeFileStorage& f) { f.unreadable[kFile] = FileFault::ReadError; }},
  };
  // Every visible action of the launcher lands in `events`, so an empty list proves nothing was
  // played, applied or reported; day 20 differs from the stored Day 2.
  class System final : public LauncherSystem {
   public:
    FakeFileStorage files;
    std::vector<std::string> events;
    int OsVersionCode() override { return 110; }
    void ShowWindowsTooOldMessage() override { events.push_back("message"); }
    std::string PrepareSettingsDirectory() override { return kDir; }
    int TodayDayOfMonth() override { return 20; }
    IniFileStorage& Files() override { return files; }
    void PlayLogonSound(const std::string& path) override { events.push_back("sound " + path); }
    void ApplyTheme(const std::string& path, const std::string&) override { events.push_back("apply " + path); }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    System system;
    system.files.files[kFile] = kStored;
    c.make(system.files);
    LauncherState state;
    // The run returns 0, leaves the one file as it was, creates no other file and records why the
    // settings were not read.
    EXPECT_EQ(RunLauncher(system, state), 0);
    EXPECT_TRUE(system.events.empty());
    EXPECT_EQ(system.files.files[kFile], kStored);
    EXPECT_EQ(system.files.files.size(), 1U);
    EXPECT_NE(state.SettingsFault, FileFault::None);
  }
  // Held for a moment only (a scanner's look): read after the third pause, and the run goes on.
  System system;
  // onPause runs at each pause the launcher takes while the file is locked; `pauses` counts them,
  // and the lock goes at the third.
  system.files.files[kFile] = kStored;
  system.files.locked.insert(kFile);
  system.files.onPause = [&] {
    if (system.files.pauses == 3) system.files.locked.clear();
  };
  LauncherState state;
  RunLauncher(system, state);
  EXPECT_EQ(state.SettingsFault, FileFault::None);
  // After the read the run goes on normally: B's path goes to the sound and theme A is applied, in
  // that order.
  EXPECT_EQ(system.events, (std::vector<std::string>{"sound C:\\T\\B.theme", "apply C:\\T\\A.theme"}));
  // The stored Day 2 becomes today's 20 and theme number 1 becomes 0, the index of the applied
  // Entry0.
  EXPECT_NE(system.files.files[kFile].find("Day = 20\r\nCurrentThemeNumber = 0"), std::string::npos);
}

}  // namespace
}  // namespace vistrel
