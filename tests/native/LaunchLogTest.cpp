// The launcher's log: the line of a run, the file bounded to its last runs, and a write that
// leaves the old log whole whatever fails.
#include <gtest/gtest.h>

#include "launcher/LaunchLog.h"
#include "FakeFileStorage.h"

namespace vistrel {
namespace {

// Builds a record of a due run in which every step succeeded, so each case below changes only the
// fields it is about and the rest of the line stays known.
LaunchRecord DueRun() {
  LaunchRecord record;
  record.time = "2026-12-13 07:45:12";
  record.settingsRead = true;
  record.lastChangeDay = 12;
  record.interval = 1;
  record.today = 13;
  record.due = true;
  // The name holds a single-byte character; the expected line shows it as two UTF-8 bytes, so the
  // formatter converts names rather than copying their bytes.
  record.themeHandedOver = "C:\\Themen\\Gr\xFCn.theme";
  record.windowFound = true;
  record.hiddenAfterMilliseconds = 2100;
  record.windowClosed = true;
  record.wallpaper = "D:\\Bilder\\Berg.jpg";
  return record;
}

TEST(LaunchLog, TheLineSaysWhatTheRunDidInUtf8) {
  struct Case {
    const char* name;
    LaunchRecord record;
    std::string line;
  };
  LaunchRecord notDue = DueRun();
  // Interval 7 gives the plural "alle 7 Tage" where 1 gives "alle 1 Tag", and the asked-for logon
  // sound is written ahead of the due part.
  notDue.due = false;
  notDue.interval = 7;
  notDue.themeHandedOver.clear();
  notDue.logonSoundAsked = true;
  notDue.logonSound = "C:\\Sounds\\Begr\xFC\xDFung.wav";
  // Only the time is set; with settingsRead left false the line reports that no settings were read
  // and stops there.
  LaunchRecord nothing;
  nothing.time = "2026-12-13 07:45:12";
  LaunchRecord passedOver = DueRun();
  // Interval 0 is written as "bei jeder Anmeldung" instead of a day count.
  passedOver.interval = 0;
  passedOver.themesPassedOver = "Eintrag 1 (Name nicht darstellbar: C:\\T\\?.theme)";
  passedOver.themeHandedOver = "C:\\T\\b.theme";
  passedOver.windowFound = false;
  // With no window found, the hide time and the closed flag are cleared too, so the line ends at
  // "kein Anpassungsfenster gefunden".
  passedOver.hiddenAfterMilliseconds.reset();
  passedOver.windowClosed = false;
  passedOver.wallpaper.clear();
  LaunchRecord failed = DueRun();
  // A start error is appended after the handed-over theme as the Windows error number, and the
  // wallpaper part is left out because it is cleared.
  failed.startError = 1155;
  failed.wallpaper.clear();
  LaunchRecord leftOut = DueRun();
  leftOut.themeHandedOver.clear();
  leftOut.changeLeftOut = "Einstellungen nicht schreibbar";
  leftOut.noThemeReason = "Wechsel nicht gespeichert";
  LaunchRecord unreadable = nothing;
  // The settings fault alone picks the reason in parentheses, and the line ends with nothing
  // changed.
  unreadable.settingsFault = FileFault::InUse;
  LaunchRecord tooLarge = nothing;
  tooLarge.settingsFault = FileFault::TooLarge;
  const Case cases[] = {
      {"settings too large", tooLarge,
       "2026-12-13 07:45:12; Einstellungen nicht lesbar (gr\xC3\xB6\xC3\x9F" "er als 256 MB): nichts ge\xC3\xA4ndert"},
      {"settings unreadable", unreadable,
       "2026-12-13 07:45:12; Einstellungen nicht lesbar (von einem anderen Programm gesperrt): nichts ge\xC3\xA4ndert"},
      {"due, handed over", DueRun(),
       "2026-12-13 07:45:12; f\xC3\xA4llig (letzter Wechsel am 12.; alle 1 Tag; heute der 13.); Theme \xC3\xBC"
       "bergeben: C:\\Themen\\Gr\xC3\xBCn.theme; Anpassungsfenster gefunden, nach 2100 ms verborgen, "
       "geschlossen; Hintergrundbild: D:\\Bilder\\Berg.jpg"},
      {"not due, with sound", notDue,
       "2026-12-13 07:45:12; Anmeldesound: C:\\Sounds\\Begr\xC3\xBC\xC3\x9Fung.wav; nicht f\xC3\xA4llig "
       "(letzter Wechsel am 12.; alle 7 Tage; heute der 13.)"},
      {"no settings", nothing, "2026-12-13 07:45:12; keine Einstellungen gelesen: nichts zu tun"},
      {"passed over, no window", passedOver,
       "2026-12-13 07:45:12; f\xC3\xA4llig (letzter Wechsel am 12.; bei jeder Anmeldung; heute der 13.); "
       "\xC3\xBC" "bersprungen: Eintrag 1 (Name nicht darstellbar: C:\\T\\?.theme); Theme \xC3\xBC"
       "bergeben: C:\\T\\b.theme; kein Anpassungsfenster gefunden"},
      {"start failed", failed,
       "2026-12-13 07:45:12; f\xC3\xA4llig (letzter Wechsel am 12.; alle 1 Tag; heute der 13.); Theme \xC3\xBC"
       "bergeben: C:\\Themen\\Gr\xC3\xBCn.theme; \xC3\x9C" "bergabe an Windows fehlgeschlagen (Windows-Fehler 1155)"},
      {"left out", leftOut,
       "2026-12-13 07:45:12; f\xC3\xA4llig (letzter Wechsel am 12.; alle 1 Tag; heute der 13.); Wechsel "
       "ausgelassen: Einstellungen nicht schreibbar; kein Theme \xC3\xBC" "bergeben: Wechsel nicht gespeichert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatLaunchLine(c.record), c.line);
  }
  // A line end (or a NUL) inside a name cannot split the record.
  LaunchRecord broken = DueRun();
  // The length of 15 is given so the NUL and the characters after it stay in the string; a plain
  // literal would end at the NUL.
  broken.themeHandedOver = std::string("C:\\a\r\nb\0c.theme", 15);
  // The set needs the explicit length 3, or the NUL would not be searched for.
  EXPECT_EQ(FormatLaunchLine(broken).find_first_of(std::string("\r\n\0", 3)), std::string::npos);
}

TEST(LaunchLog, KeepsTheLastRunsBehindAByteOrderMark) {
  // An empty log starts with the byte order mark, and each line ends in CR LF.
  EXPECT_EQ(AppendLaunchLine("", "eins"), "\xEF\xBB\xBF" "eins\r\n");
  // A log written by hand (no mark, LF only) is taken over.
  EXPECT_EQ(AppendLaunchLine("alt\nalt2", "neu"), "\xEF\xBB\xBF" "alt\r\nalt2\r\nneu\r\n");

  std::string log;
  // After kLaunchLogRuns + 50 appends, runs 0 to 49 have been dropped from the front, while the
  // mark stays once at the start.
  for (int run = 0; run < kLaunchLogRuns + 50; ++run) log = AppendLaunchLine(log, "Lauf " + std::to_string(run));
  std::string expected = "\xEF\xBB\xBF";
  for (int run = 50; run < kLaunchLogRuns + 50; ++run) expected += "Lauf " + std::to_string(run) + "\r\n";
  EXPECT_EQ(log, expected);
}

TEST(LaunchLog, IsReplacedWholeOrLeftAsItWas) {
  const std::string dir = "C:\\Users\\u\\AppData\\Roaming\\Vistrel\\";
  const std::string path = dir + "Vistrel_Launch.log";
  testing::FakeFileStorage files;
  // The second write adds its line to the first one's file, and neither leaves a temporary file or
  // an open handle behind.
  ASSERT_TRUE(WriteLaunchLog(files, dir, DueRun()));
  ASSERT_TRUE(WriteLaunchLog(files, dir, DueRun()));
  const std::string line = FormatLaunchLine(DueRun());
  EXPECT_EQ(files.files[path], "\xEF\xBB\xBF" + line + "\r\n" + line + "\r\n");
  EXPECT_EQ(files.files.count(path + ".tmp"), 0u);
  EXPECT_EQ(files.openHandles, 0);

  // The folder takes no new file, or the log is busy: the old log stays, nothing is left beside it.
  const std::string before = files.files[path];
  // A closed folder makes creating the new file fail; moveFailures = 1 makes the single move fail
  // instead.
  files.closedFolders = {dir};
  EXPECT_FALSE(WriteLaunchLog(files, dir, DueRun()));
  files.closedFolders.clear();
  files.moveFailures = 1;
  EXPECT_FALSE(WriteLaunchLog(files, dir, DueRun()));
  EXPECT_EQ(files.files[path], before);
  EXPECT_EQ(files.files.count(path + ".tmp"), 0u);
  EXPECT_EQ(files.openHandles, 0);

  // A log grown beyond reason is started afresh rather than read at sign-in.
  files.files[path] = std::string(kLaunchLogReadLimit + 1, 'x');
  ASSERT_TRUE(WriteLaunchLog(files, dir, DueRun()));
  EXPECT_EQ(files.files[path], "\xEF\xBB\xBF" + line + "\r\n");
}

}  // namespace
}  // namespace vistrel
