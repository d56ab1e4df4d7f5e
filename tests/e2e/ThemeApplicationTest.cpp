// A due launcher run applies the next theme through the personalization stand-ins on each
// Windows version, sets the chosen wallpaper after it, and plays the logon sound above
// Windows 7. Each case prints the run's time beside the fixed pauses it contains.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "common/Cp1252Wide_win.h"
#include "doubles/personalization/Install.h"
#include "e2e/support/FaultTable.h"
#include "e2e/support/Gui.h"
#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const std::string kLauncher = "Vistrel_Launch.exe";

// Due at every run with `stepWide` 0; with 7 and today as the day of the last change, not due
// (unless midnight passes during the run).
std::string SettingsFile(int playStartSound, int stepWide, const std::string& themes,
                         const std::string& wallpapers, int currentThemeNumber = 0) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  return "[WindowsStartUp]\r\nPlayStartSound = " + std::to_string(playStartSound) +
         "\r\n[Rotation]\r\nStepWide = " + std::to_string(stepWide) +
         "\r\n[LastChange]\r\nDay = " + std::to_string(today.wDay) +
         "\r\nCurrentThemeNumber = " + std::to_string(currentThemeNumber) + "\r\n[Themes]\r\n" + themes + "[Wallpapers]\r\n" + wallpapers;
}

std::string SystemRoot() {
  char root[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", root, MAX_PATH);
  return root;
}

const std::string kWallpapers = "Entry1 = D:\\Bilder\\Berg.jpg*D:\\Bilder\\See.jpg*0\r\n";
// The list after a due run has chosen its first extra wallpaper.
const std::string kMovedWallpapers = "Entry1 = D:\\Bilder\\Berg.jpg*D:\\Bilder\\See.jpg*1\r\n";

// One launcher run in its own sandbox, with the stand-ins logging into it.
struct LauncherRun {
  std::optional<DWORD> exitCode;
  long long milliseconds = 0;
  std::vector<std::string> log;
};

class ThemeApplication : public ::testing::Test {
 protected:
  ThemeApplication() : box_("apply") {
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
    CreateDirectoryA(box_.Path("Themen").c_str(), nullptr);
    exe_ = box_.CopyProgram(kLauncher);
    ResetDesktopWallpaper();
    // Installed here too, so that these cases do not depend on another test having run first.
    EXPECT_TRUE(doubles::InstallControlPanelDouble());
    EXPECT_TRUE(doubles::RegisterThemeOpenerDouble());
    EXPECT_TRUE(doubles::InstallHostDoubles());
  }
  ~ThemeApplication() override { doubles::EndStandIns(Log()); }

  std::string Log() const { return box_.Path("stand-in.log"); }

  // A theme file in the sandbox; its path.
  std::string Theme(const std::string& name, const std::string& content = "[Theme]\r\n") {
    WriteFile(box_.Path("Themen\\" + name), content);
    return box_.Path("Themen\\" + name);
  }

  LauncherRun RunLauncher(const std::string& version, const std::string& settings,
                  std::map<std::string, std::string> environment = {}, Milliseconds timeout = 20s) {
    // Beside the program before Vista, in APPDATA from Vista on.
    WriteFile(box_.Path("Vistrel.ini"), settings);
    WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"), settings);
    ScopedWindowsVersion scoped(kLauncher, version);
    environment["APPDATA"] = box_.Path("AppData");
    environment["VISTREL_DOUBLE_LOG"] = Log();
    environment["VISTREL_E2E_THEMES"] = box_.Path("Themen");
    LauncherRun run;
    const auto start = std::chrono::steady_clock::now();
    Process process(exe_, environment);
    run.exitCode = process.Wait(timeout);
    run.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count();
    run.log = doubles::ReadLog(Log());
    return run;
  }

  // The figures for the notes: the whole run, the fixed pauses in it, and the rest, which is
  // the launcher's own work, Wine's process start and the stand-in's time to open its window.
  static void Report(const char* what, const LauncherRun& run, long long fixedPauses) {
    std::printf("[ timing   ] %s: %lld ms in all, %lld ms fixed pauses, %lld ms else\n", what,
                run.milliseconds, fixedPauses, run.milliseconds - fixedPauses);
    RecordProperty(std::string(what) + " ms", static_cast<int>(run.milliseconds));
  }

  // What a due run from Vista on left of a settings file with `themes` and kWallpapers: "old"
  // or "new" (moved on to theme 1 and its first extra wallpaper), as a row of the fault table.
  std::string HeldAfterDueRun(const std::string& themes) const {
    return SettingsFileHeld(box_.Path("AppData\\Vistrel\\Vistrel.ini"),
                            {{"old", SettingsFile(0, 0, themes, kWallpapers)},
                             {"new", SettingsFile(0, 0, themes, kMovedWallpapers, 1)}});
  }

  Sandbox box_;
  std::string exe_;
};

TEST_F(ThemeApplication, BeforeWindows7TheControlPanelsVisibleWindowIsClosedWithEnter) {
  for (const char* version : {"winxp", "vista"}) {
    SCOPED_TRACE(version);
    DeleteFileA(Log().c_str());
    ResetDesktopWallpaper();
    Theme("Blau Hell.theme");
    // The stand-in's title is none of the two words: before Windows 7 the window is taken
    // for being the started program's visible window.
    const LauncherRun run = RunLauncher(
        version, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = %VISTREL_E2E_THEMES%\\Blau Hell.theme\r\n", kWallpapers),
        {{"VISTREL_DOUBLE_TITLE", "Eigenschaften von Anzeige"}});
    ASSERT_EQ(run.exitCode, DWORD{0});
    const std::string root = SystemRoot();
    std::string command = "\"" + root;
    command += "\\System32\\rundll32.exe\" " + root + "\\System32\\shell32.dll,Control_RunDLL ";
    command += root + "\\System32\\desk.cpl desk,@Themes /Action:OpenTheme /file:\"";
    command += box_.Path("Themen\\Blau Hell.theme") + "\"";
    EXPECT_EQ(doubles::LogValues(run.log, "command "), std::vector<std::string>{command});
    EXPECT_EQ(doubles::LogEvents(run.log), (std::vector<std::string>{
                  "window Eigenschaften von Anzeige", "hidden", "0x0290 13", "end"}));
    EXPECT_EQ(DesktopWallpaper(), "D:\\Bilder\\Berg.jpg");
    Report(version, run, 100 + 2000 + 1000 + 3000);
  }
}

TEST_F(ThemeApplication, OnWindows7TheControlPanelsWindowIsFoundByTitleAndClosed) {
  Theme("Gruen.theme");
  // The prefix's own version is Windows 7 workstation.
  const LauncherRun run = RunLauncher(
      "", SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = %VISTREL_E2E_THEMES%\\Gruen.theme\r\n", ""),
      {{"VISTREL_DOUBLE_TITLE", " einstellungen "}});
  ASSERT_EQ(run.exitCode, DWORD{0});
  const std::vector<std::string> command = doubles::LogValues(run.log, "command ");
  ASSERT_EQ(command.size(), 1u);
  EXPECT_TRUE(command[0].find("\\rundll32.exe\" ") != std::string::npos) << command[0];
  EXPECT_TRUE(command[0].ends_with("/file:\"" + box_.Path("Themen\\Gruen.theme") + "\"")) << command[0];
  EXPECT_EQ(doubles::LogEvents(run.log),
            (std::vector<std::string>{"window  einstellungen ", "hidden", "WM_CLOSE", "end"}));
  EXPECT_EQ(DesktopWallpaper(), "") << "no wallpaper was chosen";
  Report("win7", run, 100 + 2000 + 1000);
}

TEST_F(ThemeApplication, AboveWindows7TheThemeFileIsOpenedThroughItsType) {
  for (const char* version : {"win81", "win10"}) {
    SCOPED_TRACE(version);
    DeleteFileA(Log().c_str());
    ResetDesktopWallpaper();
    const std::string theme = Theme("Rot.theme");
    // The shell gets the file that the settings program's preview shows: references expanded.
    const LauncherRun run = RunLauncher(version, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = %VISTREL_E2E_THEMES%\\Rot.theme\r\n", kWallpapers));
    ASSERT_EQ(run.exitCode, DWORD{0});
    EXPECT_EQ(doubles::LogValues(run.log, "file "), std::vector<std::string>{theme});
    EXPECT_EQ(doubles::LogEvents(run.log),
              (std::vector<std::string>{"window Anpassung", "hidden", "WM_CLOSE", "end"}));
    EXPECT_EQ(DesktopWallpaper(), "D:\\Bilder\\Berg.jpg");
    Report(version, run, 100 + 2000 + 1000 + 3000);
  }
}

// A download saved as a ".theme" file may be a program: it goes to the theme file type's action
// like any theme file, and is never run itself. The action opens its window as usual, so that
// the run is not the whole search for a window that never comes.
TEST_F(ThemeApplication, AProgramNamedLikeAThemeIsNeverRun) {
  for (const char* version : {"win7", "win10"}) {  // codes 85 and 110
    SCOPED_TRACE(version);
    DeleteFileA(Log().c_str());
    const std::string disguised = box_.Path("Themen\\B.theme");
    ASSERT_TRUE(CopyFileA((TestBinDir() + "ThemeOpenerDouble.exe").c_str(), disguised.c_str(), FALSE));
    const LauncherRun run = RunLauncher(version, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = " + disguised + "\r\n", ""),
                                        {}, 120s);
    ASSERT_EQ(run.exitCode, DWORD{0});
    EXPECT_EQ(doubles::LogEvents(run.log),
              (std::vector<std::string>{"window Anpassung", "hidden", "WM_CLOSE", "end"}));
    const auto commands = doubles::LogValues(run.log, "command ");
    ASSERT_EQ(commands.size(), 1u) << "started other than once";
    EXPECT_EQ(commands[0].rfind("\"" + TestBinDir() + "ThemeOpenerDouble.exe\"", 0), 0u)
        << "run as a program: " << commands[0];
    EXPECT_EQ(doubles::LogValues(run.log, "file "), std::vector<std::string>{disguised});
  }
}

// The personalization window as each Windows shows it, titled in each display language: the
// control panel's Explorer window on Windows 7 and 8, the Settings app's frame on Windows 10.
// The Japanese titles cannot pass the ANSI calls; the window is recognised all the same.
TEST_F(ThemeApplication, ThePersonalizationWindowIsClosedInEveryDisplayLanguage) {
  struct Language { const char* name; const char* page; const char* settings; };
  const Language languages[] = {
      {"German", "Anpassung", "Einstellungen"},
      {"English", "Personalization", "Settings"},
      {"French", "Personnalisation", "Param\xE8tres"},
      {"Japanese", "U+500B U+4EBA U+8A2D U+5B9A", "U+8A2D U+5B9A"},  // 個人設定, 設定
  };
  struct Version { int code; const char* name; const char* shape; };
  const Version versions[] = {{80, "", "controlpanel"}, {90, "win8", "controlpanel"}, {110, "win10", "settings"}};
  std::printf("[ table    ] code | language | launcher ms | window afterwards\n");
  for (const Version& version : versions) {
    for (const Language& language : languages) {
      const std::string title = version.code >= 110 ? language.settings : language.page;
      SCOPED_TRACE(std::to_string(version.code) + " " + language.name);
      DeleteFileA(Log().c_str());
      const std::string theme = Theme("Sprache.theme");
      const LauncherRun run = RunLauncher(
          version.name, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = " + theme + "\r\n", ""),
          {{"VISTREL_DOUBLE_SHAPE", version.shape}, {"VISTREL_DOUBLE_TITLE", title}}, 120s);
      ASSERT_EQ(run.exitCode, DWORD{0});
      const auto events = doubles::LogEvents(run.log);
      const bool closed = events == std::vector<std::string>{"window " + title, "hidden", "WM_CLOSE", "end"};
      std::printf("[ table    ] %d | %s | %lld | %s\n", version.code, language.name, run.milliseconds,
                  closed ? "hidden, then closed" : "left open");
      EXPECT_TRUE(closed) << ::testing::PrintToString(events);
      doubles::EndStandIns(Log());
    }
  }
}

// Windows of other programs are left alone, whatever their titles, also when they were there
// first and the personalization window comes 1.5 s after the start: a window titled
// "Einstellungen", a frame of another app titled so, and a folder window named like the page.
TEST_F(ThemeApplication, OtherProgramsWindowsAreNeverTouched) {
  const std::string otherLog = box_.Path("other.log");
  const auto other = [&](const char* program, const char* what, const char* title) {
    return std::make_unique<Process>(doubles::HostPath(program),
                                     std::map<std::string, std::string>{{"VISTREL_DOUBLE_LOG", otherLog},
                                                                        {"VISTREL_DOUBLE_TITLE", title},
                                                                        {"VISTREL_DOUBLE_LOCATION", "C:\\windows"}},
                                     "", what);
  };
  struct Version { const char* name; const char* shape; const char* title; };
  for (const Version version : {Version{"", "controlpanel", "Personalization"}, Version{"win10", "settings", "Settings"}}) {
    SCOPED_TRACE(version.shape);
    DeleteFileA(Log().c_str());
    DeleteFileA(otherLog.c_str());
    auto editor = other("Editor.exe", "window Notepad", "Einstellungen");
    auto calculator = other("ApplicationFrameHost.exe", "window ApplicationFrameWindow Calculator.exe", "Einstellungen");
    auto folder = other("explorer.exe", "window CabinetWClass", "Anpassung");
    // All four started, and the calculator's core window in its frame.
    EXPECT_TRUE(WaitUntil([&] { return doubles::LogValues(doubles::ReadLog(otherLog), "pid ").size() >= 4; }, 30s));
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (HWND frame : TopLevelWindows(calculator->Id())) {
            if (FindWindowExA(frame, nullptr, "Windows.UI.Core.CoreWindow", nullptr)) return true;
          }
          return false;
        },
        30s));

    const std::string theme = Theme("Spaet.theme");
    const LauncherRun run = RunLauncher(
        version.name, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = " + theme + "\r\n", ""),
        {{"VISTREL_DOUBLE_SHAPE", version.shape}, {"VISTREL_DOUBLE_TITLE", version.title},
         {"VISTREL_DOUBLE_DELAY", "1500"}}, 120s);
    ASSERT_EQ(run.exitCode, DWORD{0});
    EXPECT_EQ(doubles::LogEvents(run.log), (std::vector<std::string>{
                  std::string("window ") + version.title, "hidden", "WM_CLOSE", "end"}));
    const auto others = doubles::LogEvents(doubles::ReadLog(otherLog));
    EXPECT_EQ(std::count(others.begin(), others.end(), "hidden"), 0) << ::testing::PrintToString(others);
    EXPECT_EQ(std::count(others.begin(), others.end(), "WM_CLOSE"), 0) << ::testing::PrintToString(others);
    EXPECT_EQ(std::count(others.begin(), others.end(), "end"), 0) << ::testing::PrintToString(others);
    doubles::EndStandIns(otherLog);
    doubles::EndStandIns(Log());
  }
}

// Windows that open while the launcher waits, before the personalization window (6 s after the
// start): on Windows 10 a frame titled "Einstellungen" 1.2 s after the start whose app (a
// calculator) comes into it 3 s later, and a folder window that the user opens; on Windows 8 a
// folder window named like the page. Only the personalization window is hidden and closed.
TEST_F(ThemeApplication, WindowsThatOpenDuringTheWaitAreLeftAlone) {
  const std::string otherLog = box_.Path("other.log");
  struct Late { const char* program; const char* what; const char* title; const char* delay; const char* coreDelay; };
  struct Version { const char* name; const char* shape; const char* title; std::vector<Late> others; };
  const Version versions[] = {
      {"win10", "settings", "Einstellungen",
       {{"ApplicationFrameHost.exe", "window ApplicationFrameWindow Calculator.exe", "Einstellungen", "1200", "3000"},
        {"explorer.exe", "window CabinetWClass", "Dokumente", "2000", "0"}}},
      {"win8", "controlpanel", "Anpassung", {{"explorer.exe", "window CabinetWClass", "Anpassung", "1200", "0"}}},
  };
  for (const Version& version : versions) {
    SCOPED_TRACE(version.name);
    DeleteFileA(Log().c_str());
    DeleteFileA(otherLog.c_str());
    std::vector<std::unique_ptr<Process>> others;
    for (const Late& late : version.others) {
      others.push_back(std::make_unique<Process>(
          doubles::HostPath(late.program),
          std::map<std::string, std::string>{{"VISTREL_DOUBLE_LOG", otherLog}, {"VISTREL_DOUBLE_TITLE", late.title},
                                             {"VISTREL_DOUBLE_DELAY", late.delay},
                                             {"VISTREL_DOUBLE_CORE_DELAY", late.coreDelay},
                                             {"VISTREL_DOUBLE_LOCATION", "C:\\windows"}},
          "", late.what));
    }
    const std::string theme = Theme("Spaet.theme");
    const LauncherRun run = RunLauncher(
        version.name, SettingsFile(0, 0, "Entry0 = A.theme\r\nEntry1 = " + theme + "\r\n", ""),
        {{"VISTREL_DOUBLE_SHAPE", version.shape}, {"VISTREL_DOUBLE_TITLE", version.title},
         {"VISTREL_DOUBLE_DELAY", "6000"}}, 120s);
    ASSERT_EQ(run.exitCode, DWORD{0});
    EXPECT_EQ(doubles::LogEvents(run.log), (std::vector<std::string>{
                  std::string("window ") + version.title, "hidden", "WM_CLOSE", "end"}));
    const auto otherEvents = doubles::LogEvents(doubles::ReadLog(otherLog));
    EXPECT_EQ(std::count(otherEvents.begin(), otherEvents.end(), "window " + std::string(version.others[0].title)), 1)
        << "the other windows did not open: " << ::testing::PrintToString(otherEvents);
    for (const char* touched : {"hidden", "WM_CLOSE", "end"}) {
      EXPECT_EQ(std::count(otherEvents.begin(), otherEvents.end(), touched), 0) << ::testing::PrintToString(otherEvents);
    }
    std::printf("[ table    ] windows opening during the wait, %s: launcher %lld ms, personalization window closed, "
                "%zu other windows untouched\n", version.name, run.milliseconds, version.others.size());
    doubles::EndStandIns(otherLog);
    doubles::EndStandIns(Log());
  }
}

TEST_F(ThemeApplication, AWindowThatNeverOpensEndsTheSearchAndTheWallpaperIsStillSet) {
  const std::string theme = Theme("Lila.theme");
  const std::string themes = "Entry0 = A.theme\r\nEntry1 = " + theme + "\r\n";
  const LauncherRun run = RunLauncher("win10", SettingsFile(0, 0, themes, kWallpapers),
                              {{"VISTREL_DOUBLE_MODE", "nowindow"}}, 120s);
  ASSERT_EQ(run.exitCode, DWORD{0}) << "the launcher did not end";
  EXPECT_EQ(doubles::LogValues(run.log, "file "), std::vector<std::string>{theme});
  EXPECT_EQ(DesktopWallpaper(), "D:\\Bilder\\Berg.jpg");
  Report("no window, win10", run, 300 * 100 + 1000 + 3000);
  const std::string held = HeldAfterDueRun(themes);
  PrintFaultRow("personalization window never opens", run.milliseconds, held);
  EXPECT_EQ(held, "new");
}

TEST_F(ThemeApplication, AThemeFileThatIsGoneCostsNoWait) {
  const std::string themes = "Entry0 = A.theme\r\nEntry1 = " + box_.Path("Themen\\weg.theme") + "\r\n";
  const LauncherRun run = RunLauncher("win10", SettingsFile(0, 0, themes, kWallpapers));
  ASSERT_EQ(run.exitCode, DWORD{0});
  EXPECT_TRUE(run.log.empty());
  EXPECT_EQ(DesktopWallpaper(), "") << "a wallpaper was set on top of a theme that was not applied";
  Report("theme file gone, win10", run, 0);
  const std::string held = HeldAfterDueRun(themes);
  PrintFaultRow("theme file gone", run.milliseconds, held);
  EXPECT_EQ(held, "new") << "the rotation was not recorded";
}

TEST_F(ThemeApplication, TheLogonSoundIsPlayedAboveWindows7) {
  // Named beyond ASCII: the name reaches the multimedia commands as it is on every code page.
  WriteFile(box_.Path("Themen\\Begr\xFC\xDF" "ung.wav"), SilentWav(1500));
  // As Windows writes theme files: the logon sound under "...\WindowsLogon\.Current".
  const std::string theme = Theme("Klang.theme",
      "[Theme]\r\nDisplayName=Klang\r\n\r\n[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current]\r\n"
      "DefaultValue=%VISTREL_E2E_THEMES%\\Begr\xFC\xDF" "ung.wav\r\n");
  const std::string notDue = SettingsFile(1, 7, "Entry0 = " + theme + "\r\nEntry1 = B.theme\r\n", "");
  // Above Windows 7: 1500 ms of sound, a wait of (1500 + 1200) rounded down to 2000 ms.
  const LauncherRun played = RunLauncher("win10", notDue);
  ASSERT_EQ(played.exitCode, DWORD{0});
  EXPECT_GE(played.milliseconds, 2000) << "the launcher did not wait for the sound";
  Report("sound of 1.5 s, win10", played, 2000);

  // At Windows 7 the sound is not even looked for: the run is over before a wait for this
  // sound could be.
  const LauncherRun windows7 = RunLauncher("", notDue);
  ASSERT_EQ(windows7.exitCode, DWORD{0});
  EXPECT_LT(windows7.milliseconds, 2000) << "the sound was played on Windows 7";
  Report("sound asked for, win7", windows7, 0);

  // A sound file that is missing: the open fails, nothing is waited for. Any wait would be
  // 1000 ms at least; what the run takes beyond the Windows 7 run is the failed open.
  DeleteFileW(WideFromCp1252(box_.Path("Themen\\Begr\xFC\xDF" "ung.wav")).c_str());
  const LauncherRun missing = RunLauncher("win10", notDue);
  ASSERT_EQ(missing.exitCode, DWORD{0});
  EXPECT_LT(missing.milliseconds - windows7.milliseconds, 1000) << "a missing sound was waited for";
  Report("sound file missing, win10", missing, 0);
}

}  // namespace
}  // namespace vistrel::e2e
