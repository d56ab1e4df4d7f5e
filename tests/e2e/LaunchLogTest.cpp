// The launcher's log beside the settings file: one line per run, after a due run, a run that is
// not due, a run whose next theme cannot be handed over, and a run ended by force while it
// writes the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "common/Cp1252Wide_win.h"
#include "common/Cp1252.h"
#include "doubles/personalization/Install.h"
#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const std::string kLauncher = "Vistrel_Launch.exe";

class LaunchLog : public ::testing::Test {
 protected:
  LaunchLog() : box_("launch-log") {
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
    CreateDirectoryA(box_.Path("Themen").c_str(), nullptr);
    exe_ = box_.CopyProgram(kLauncher);
    WriteFile(box_.Path("Themen\\Gruen.theme"), "[Theme]\r\n");
    EXPECT_TRUE(doubles::InstallControlPanelDouble());
    EXPECT_TRUE(doubles::RegisterThemeOpenerDouble());
    EXPECT_TRUE(doubles::InstallHostDoubles());
  }
  ~LaunchLog() override { doubles::EndStandIns(StandInLog()); }

  std::string StandInLog() const { return box_.Path("stand-in.log"); }
  std::string LogPath() const { return box_.Path("AppData\\Vistrel\\Vistrel_Launch.log"); }

  // Due with `stepWide` 0; with 7 and today as the day of the last change, not due.
  static std::string Settings(int stepWide, const std::string& themes, const char* bom = "") {
    SYSTEMTIME today;
    GetLocalTime(&today);
    return std::string(bom) + "[WindowsStartUp]\r\nPlayStartSound = 0\r\n[Rotation]\r\nStepWide = " +
           std::to_string(stepWide) + "\r\n[LastChange]\r\nDay = " + std::to_string(today.wDay) +
           "\r\nCurrentThemeNumber = 0\r\n[Themes]\r\n" + themes + "[Wallpapers]\r\n";
  }

  std::unique_ptr<Process> Start(const std::string& settings) {
    WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"), settings);
    return std::make_unique<Process>(
        exe_, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")},
                                                 {"VISTREL_DOUBLE_LOG", StandInLog()},
                                                 {"VISTREL_DOUBLE_TITLE", " einstellungen "}});
  }

  void Run(const std::string& settings) {
    std::unique_ptr<Process> launcher = Start(settings);
    ASSERT_EQ(launcher->Wait(30s), DWORD{0});
  }

  // The log's lines, after checking that it is UTF-8 with a byte-order mark and CR LF ends.
  std::vector<std::string> Lines() {
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::string> lines;
    for (std::size_t at = 3; at < log.size();) {
      const std::size_t end = log.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without its end";
      if (end == std::string::npos) break;
      lines.push_back(log.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  Sandbox box_;
  std::string exe_;
};

TEST_F(LaunchLog, EachRunAddsTheLineOfWhatItDid) {
  const std::string gruen = box_.Path("Themen\\Gruen.theme");
  const std::string themes = "Entry0 = A.theme\r\nEntry1 = " + gruen + "\r\n";
  const std::string gruenUtf8 = Cp1252ToUtf8(gruen);

  Run(Settings(0, themes));
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("; f\xC3\xA4llig (letzter Wechsel am "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("; Theme \xC3\xBC" "bergeben: " + gruenUtf8 + "; Anpassungsfenster gefunden, nach "),
            std::string::npos) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" ms verborgen, geschlossen")) << lines[0];

  Run(Settings(7, themes));
  lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("; nicht f\xC3\xA4llig (letzter Wechsel am "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("bergeben"), std::string::npos) << lines[1];

  // A UTF-8 settings file whose next theme has a name Windows-1252 lacks: passed over for the
  // one after it (here, wrapping, Entry0), and the change recorded is the one made.
  Run(Settings(0, "Entry0 = " + gruenUtf8 + "\r\nEntry1 = C:\\Themen\\\xCE\xA9.theme\r\n", "\xEF\xBB\xBF"));
  lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("; \xC3\xBC" "bersprungen: Entry1 C:\\Themen\\?.theme; Theme \xC3\xBC" "bergeben: " + gruenUtf8 + ";"),
            std::string::npos) << lines[2];
  EXPECT_NE(ReadFile(box_.Path("AppData\\Vistrel\\Vistrel.ini")).find("CurrentThemeNumber = 0\r\n"), std::string::npos);
}

TEST_F(LaunchLog, ARunEndedWhileWritingItLeavesItReadable) {
  // A full log of long lines makes the write long enough to be caught: 200 lines of 4 KB, the
  // first of which the next run drops.
  std::string old = "\xEF\xBB\xBF";
  for (int line = 0; line < 200; ++line) old += std::string(4000, 'a' + line % 26) + "\r\n";
  const std::string temporary = LogPath() + ".tmp";
  int caught = 0;
  const std::string settings = Settings(7, "Entry0 = A.theme\r\n");
  for (int attempt = 0; attempt < 5; ++attempt) {
    WriteFile(LogPath(), old);
    std::unique_ptr<Process> launcher = Start(settings);
    // Ended the moment its new log is seen half made.
    bool seen = false;
    while (!launcher->Wait(0ms)) {
      if (GetFileAttributesW(WideFromCp1252(temporary).c_str()) != INVALID_FILE_ATTRIBUTES) {
        launcher->Kill();
        seen = true;
        break;
      }
    }
    launcher->Wait(10s);
    caught += seen ? 1 : 0;
    // The old log or the new one whole, never a part.
    const std::string now = ReadFile(LogPath());
    if (now != old) {
      const std::string kept = old.substr(0, 3) + old.substr(3 + 4002);
      ASSERT_EQ(now.substr(0, kept.size()), kept);
      const std::vector<std::string> lines = Lines();
      ASSERT_EQ(lines.size(), 200u);
      EXPECT_NE(lines.back().find("nicht f\xC3\xA4llig"), std::string::npos);
    }
  }
  // The next run writes over what a killed one left beside the log.
  WriteFile(LogPath(), old);
  Run(settings);
  EXPECT_EQ(Lines().size(), 200u);
  EXPECT_EQ(ReadFile(LogPath()).substr(0, 3 + 199 * 4002), old.substr(0, 3) + old.substr(3 + 4002));
  EXPECT_FALSE(FileExists(temporary));
  std::printf("[ log      ] killed while writing the log: %d of 5 runs\n", caught);
}

}  // namespace
}  // namespace vistrel::e2e
