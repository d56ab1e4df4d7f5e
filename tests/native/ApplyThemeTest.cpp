/*
 * Checks ApplyTheme's decisions and its order of steps without a real system. The table tests pin
 * down which call starts a theme for each version code, which windows count as the personalization
 * window, which one is chosen among several and which close message it gets. RecordingSystem then
 * stands in for ThemeApplySystem, turning every call of ApplyTheme into one text line, so that a
 * whole run is compared with one expected list. The codes follow the tests' names: 80 where they
 * speak of Windows 7, 110 for Windows 10.
 */
#include "common/ApplyTheme.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vistrel {
namespace {

// Only SystemRoot and THEMES are known; any other name expands to the empty text, as an unset
// variable would.
const EnvironmentLookup kEnvironment = [](const std::string& name) {
  const std::map<std::string, std::string> vars = {{"SystemRoot", "C:\\Windows"},
                                                   {"THEMES", "D:\\Themes"}};
  const auto found = vars.find(name);
  return found == vars.end() ? std::string() : found->second;
};

const char kRundll32[] = "C:\\Windows\\System32\\rundll32.exe";
const std::string kDeskCpl =
    "C:\\Windows\\System32\\shell32.dll,Control_RunDLL C:\\Windows\\System32\\desk.cpl "
    "desk,@Themes /Action:OpenTheme /file:";

// Codes up to 80 pass the expanded path to desk.cpl as a quoted parameter. From 85 the file itself
// is opened through the shell, with its extension as the type, and only when it ends in .theme,
// .ThemePack or .deskthemepack.
TEST(ThemeStartCall, ControlPanelUpToWindows7AndTheThemeFileAsADocumentAbove) {
  struct Case { std::string themePath; int osVersionCode; std::optional<ProgramCall> call; };
  // The length 17 keeps the embedded NUL in the string: the text ends in ".theme", but Windows
  // would read only "D:\T\Q.exe".
  const std::string withNul("D:\\T\\Q.exe\0.theme", 17);
  const Case cases[] = {
      {"D:\\T\\Blau.theme", 60, ProgramCall{kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\"", false, ""}},
      {"D:\\T\\Blau.theme", 75, ProgramCall{kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\"", false, ""}},
      {"D:\\T\\Blau.theme", 80, ProgramCall{kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\"", false, ""}},
      {"D:\\T\\Blau.theme", 85, ProgramCall{"D:\\T\\Blau.theme", "", true, ".theme"}},
      {"D:\\T\\Blau.theme", 110, ProgramCall{"D:\\T\\Blau.theme", "", true, ".theme"}},
      {"D:\\T\\Blau.theme", 200, ProgramCall{"D:\\T\\Blau.theme", "", true, ".theme"}},
      {"D:\\T\\Natur.ThemePack", 100, ProgramCall{"D:\\T\\Natur.ThemePack", "", true, ".ThemePack"}},
      {"D:\\T\\Natur.deskthemepack", 110, ProgramCall{"D:\\T\\Natur.deskthemepack", "", true, ".deskthemepack"}},
      // References are expanded everywhere, as the preview expands them; blanks inside the path
      // stay.
      {"%THEMES%\\Mein Thema .theme", 80, ProgramCall{kRundll32, kDeskCpl + "\"D:\\Themes\\Mein Thema .theme\"", false, ""}},
      {"%THEMES%\\x.theme", 100, ProgramCall{"D:\\Themes\\x.theme", "", true, ".theme"}},
      {"", 70, ProgramCall{kRundll32, kDeskCpl + "\"\"", false, ""}},
      // Above Windows 7 nothing but a theme file is ever opened.
      {"D:\\T\\Blau.theme.exe", 110, std::nullopt},
      {"D:\\T\\Blau.cmd", 90, std::nullopt},
      {"D:\\T.theme\\Blau", 110, std::nullopt},
      {"D:\\T\\theme", 110, std::nullopt},
      {"D:\\T\\Blau.theme\"", 110, std::nullopt},
      {"", 110, std::nullopt},
      // Below it the file only ever reaches the control panel as a parameter.
      {"D:\\T\\Blau.exe", 80, ProgramCall{kRundll32, kDeskCpl + "\"D:\\T\\Blau.exe\"", false, ""}},
      // A NUL would cut the path short for Windows, and no name holds a control character: on
      // no version does such a text reach the shell or the control panel.
      {withNul, 110, std::nullopt},
      {withNul, 80, std::nullopt},
      {"D:\\T\\Blau\x1F.theme", 100, std::nullopt},
      {"D:\\T\\Blau\r\n.theme", 60, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThemeStartCall(c.themePath, c.osVersionCode, kEnvironment), c.call)
        << c.themePath << " at " << c.osVersionCode;
  }
}

TEST(StartProgramTexts, CommandLineAndShellFolder) {
  // A program path is quoted unless it already starts with a quote, in which case it is taken as a
  // whole command line. Parameters follow after one blank, and there is no blank when they are
  // empty.
  EXPECT_EQ(StartCommandLine(kRundll32, "a b"), "\"C:\\Windows\\System32\\rundll32.exe\" a b");
  EXPECT_EQ(StartCommandLine("\"C:\\x.exe\" -q", ""), "\"C:\\x.exe\" -q");
  EXPECT_EQ(StartCommandLine("C:\\Programme\\x.exe", ""), "\"C:\\Programme\\x.exe\"");

  // The shell start folder is the document's own folder with its backslash, unless a working
  // folder is given; a bare file name gives none.
  EXPECT_EQ(ShellStartFolder("D:\\Themes\\x.theme", ""), "D:\\Themes\\");
  EXPECT_EQ(ShellStartFolder("D:\\Themes\\x.theme", "C:\\w"), "C:\\w");
  EXPECT_EQ(ShellStartFolder("x.theme", ""), "");
}

// Here a window is taken when it is visible, has a non-empty title and belongs to the started
// process. kNoProgramId matches no process id, not even 0xFFFFFFFF.
TEST(IsPersonalizationWindow, BeforeWindows7TheVisibleWindowOfTheStartedProgram) {
  struct Case { const char* title; bool visible; std::uint32_t processId; std::int64_t programId;
                bool accepted; };
  const Case cases[] = {
      // The title does not matter, only visibility and the process.
      {"Eigenschaften von Anzeige", true, 42, 42, true},
      {"Anpassung", false, 42, 42, false},
      {"Anpassung", true, 43, 42, false},
      {"Anpassung", true, 0xFFFFFFFF, kNoProgramId, false},  // a shell start names no process
      {"", true, 42, 42, false},
  };
  for (const Case& c : cases) {
    // The same answer is expected for each of the three codes below 80.
    for (int osVersionCode : {60, 70, 75}) {
      WindowFacts facts;
      facts.title = c.title;
      facts.visible = c.visible;
      facts.processId = c.processId;
      EXPECT_EQ(IsPersonalizationWindow(facts, osVersionCode, c.programId), c.accepted)
          << '"' << c.title << "\" at " << osVersionCode;
    }
  }
}

// From Windows 7 on: what the window is, in any language, and never another program's window.
// Up to Windows 8.1 the page is an Explorer window, known by where the shell says it is; from
// Windows 10 on no Explorer window is taken.
TEST(IsPersonalizationWindow, FromWindows7ByWhatTheWindowIsAndNeverAnotherProgramsWindow) {
  // The process id that stands for the program ApplyTheme started.
  constexpr std::int64_t kStarted = 7;
  struct Case {
    const char* what;
    const char* title;
    bool visible;
    std::uint32_t processId;
    const char* className;
    const char* program;
    const char* framed;
    bool existedBefore;
    bool page;  // the shell says it shows the personalization page
    bool upTo81;
    bool from10;
  };
  const Case cases[] = {
      // The control panel page in Explorer (Windows 7, 8, 8.1), whatever its title.
      {"page", "Personalization", true, 1, "CabinetWClass", "Explorer.EXE", "", false, true, true, false},
      {"page titled in Japanese, read as ANSI", "????", true, 1, "CabinetWClass", "explorer.exe", "", false, true, true, false},
      {"page not shown yet", "Anpassung", false, 1, "CabinetWClass", "explorer.exe", "", false, true, true, false},
      {"page open before", "Anpassung", true, 1, "CabinetWClass", "explorer.exe", "", true, true, false, false},
      {"new folder window", "Dokumente", true, 1, "CabinetWClass", "explorer.exe", "", false, false, false, false},
      {"new folder window named like the page", "Anpassung", true, 1, "CabinetWClass", "explorer.exe", "", false, false, false, false},
      {"Explorer's class in another program", "Personalization", true, 1, "CabinetWClass", "tool.exe", "", false, true, false, false},
      {"program unknown", "Personalization", true, 1, "CabinetWClass", "", "", false, true, false, false},
      // The Settings app's frame (Windows 10, 11), in any language, also when it was open.
      {"German frame", "Einstellungen", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "SystemSettings.exe", false, false, true, true},
      {"French frame", "Param\xE8tres", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "SystemSettings.exe", false, false, true, true},
      {"frame open before", "Settings", false, 2, "ApplicationFrameWindow", "applicationframehost.exe", "systemsettings.exe", true, false, true, true},
      {"frame without its app yet", "Settings", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "", false, false, false, false},
      {"German frame without its app yet", "Einstellungen", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "", false, false, false, false},
      {"frame of another app", "Rechner", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "Calculator.exe", false, false, false, false},
      {"frame of another app, titled like ours", "Einstellungen", true, 2, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "Calculator.exe", false, false, false, false},
      {"frame class in another program", "Settings", true, 2, "ApplicationFrameWindow", "other.exe", "SystemSettings.exe", false, false, false, false},
      // Any other program's window is never taken, whatever its title.
      {"other program titled Einstellungen", "Einstellungen", true, 3, "Notepad", "", "", true, false, false, false},
      {"other program titled Anpassung, new", "ANPASSUNG", false, 3, "#32770", "", "", false, false, false, false},
      // The started program's own window: a shown one with a title, or a German title.
      {"started program's window", "Personnalisation", true, kStarted, "Stand-in", "", "", false, false, true, true},
      {"started program's hidden window", "Personnalisation", false, kStarted, "Stand-in", "", "", false, false, false, false},
      {"started program's hidden German window", "Anpassung", false, kStarted, "Stand-in", "", "", false, false, true, true},
      {"started program's untitled window", "", true, kStarted, "Stand-in", "", "", false, false, false, false},
      // The German words alone, blanks around them and any case; nothing more or less.
      {"title with more", "Anpassung - Systemsteuerung", false, kStarted, "Stand-in", "", "", false, false, false, false},
      {"tab before the word", "\tAnpassung", false, kStarted, "Stand-in", "", "", false, false, false, false},
  };
  for (const Case& c : cases) {
    const WindowFacts facts{c.title, c.visible, c.processId, c.className, c.program, c.framed, c.existedBefore, c.page};
    for (int osVersionCode : {80, 90, 100, 105, 110, 200}) {
      // Below 110 the expectation is the upTo81 column; from 110 on it is the from10 column.
      EXPECT_EQ(IsPersonalizationWindow(facts, osVersionCode, kStarted), osVersionCode < 110 ? c.upTo81 : c.from10)
          << c.what << " at " << osVersionCode;
    }
    // A start through the shell that names no process.
    if (c.processId != kStarted) {
      // With kNoProgramId no window belongs to the started program, so rows of process kStarted
      // are left out; for all others the answer matches the from10 column.
      EXPECT_EQ(IsPersonalizationWindow(facts, 110, kNoProgramId), c.from10) << c.what;
    }
  }
}

TEST(IsPersonalizationPageLocation, ThePagesOwnItemLast) {
  for (const char* location : kPersonalizationPageLocations) EXPECT_TRUE(IsPersonalizationPageLocation(location)) << location;
  // The lower-case spelling is accepted too. The page's item must be the last element: a location
  // that stops before it, has more after it, lacks the leading "::" or sits inside a file path is
  // refused.
  EXPECT_TRUE(IsPersonalizationPageLocation("::{26ee0668-a00a-44d7-9371-beb064c98683}\\0\\::{ed834ed6-4b5a-4bfe-8f11-a626dcb6a921}"));
  for (const char* other : {"C:\\Users\\Anna\\Documents", "::{26EE0668-A00A-44D7-9371-BEB064C98683}\\0",
                            "::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}\\Desktop", "{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}",
                            "C:\\::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}x", ""}) {
    EXPECT_FALSE(IsPersonalizationPageLocation(other)) << other;
  }
}

TEST(ChoosePersonalizationWindow, ANewWindowBeforeOneThatWasThere) {
  const WindowFacts openSettings{"Settings", true, 2, "ApplicationFrameWindow",
                                 "ApplicationFrameHost.exe", "SystemSettings.exe", true};
  const WindowFacts other{"Einstellungen", true, 3, "Notepad", "", "", true};
  const WindowFacts newPage{"Personalization", true, 1, "CabinetWClass", "explorer.exe", "", false, true};
  const WindowFacts newGermanPage{"Anpassung", true, 1, "CabinetWClass", "explorer.exe", "", false, true};
  const WindowFacts newFrame{"Settings", true, 4, "ApplicationFrameWindow", "ApplicationFrameHost.exe", "SystemSettings.exe", false};
  using Windows = std::vector<WindowFacts>;
  // The results are indexes into the list. The new Settings frame at 3 wins over the frame at 1
  // that was open before, and the Explorer page at 2 is not taken at 110.
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{other, openSettings, newPage, newFrame}, 110, kNoProgramId), 3u);
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{other, openSettings, newPage}, 110, kNoProgramId), 1u);
  // With no new window, the frame that was already open is taken rather than nothing.
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{other, openSettings}, 110, kNoProgramId), 1u);
  // Of two new pages at 80, the first in the list, index 0, is chosen.
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{newGermanPage, newPage}, 80, 9), 0u);
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{other}, 110, kNoProgramId), std::nullopt);
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{}, 80, 9), std::nullopt);
  // Below Windows 7 the first window of the started program, whenever it came.
  const WindowFacts started{"Anzeige", true, 9, "#32770", "", "", true};
  // At 70 the started program's window is chosen although it existed before the start.
  EXPECT_EQ(ChoosePersonalizationWindow(Windows{other, started, newPage}, 70, 9), 1u);
}

TEST(PersonalizationCloseMessage, EnterBeforeWindows7CloseFromThen) {
  // 0x0290 goes with wParam 13 below 80, and 0x0010 (WM_CLOSE) with 0 from 80 on. The recorded
  // calls below show them in decimal as 656 and 16.
  EXPECT_EQ(PersonalizationCloseMessage(60), (WindowMessage{0x0290, 13}));
  EXPECT_EQ(PersonalizationCloseMessage(75), (WindowMessage{0x0290, 13}));
  EXPECT_EQ(PersonalizationCloseMessage(80), (WindowMessage{0x0010, 0}));
  EXPECT_EQ(PersonalizationCloseMessage(110), (WindowMessage{0x0010, 0}));
}

// Records every call as one line; the window turns up at the given look.
class RecordingSystem : public ThemeApplySystem {
 public:
  // windowAtLook is the 1-based number of the look that finds the window. 0 never matches, because
  // looks_ is already 1 at the first look.
  RecordingSystem(int osVersionCode, std::optional<std::int64_t> programId, int windowAtLook)
      : osVersionCode_(osVersionCode), programId_(programId), windowAtLook_(windowAtLook) {}

  std::vector<std::string> calls;

  int OsVersionCode() override { return osVersionCode_; }
  std::string EnvironmentValue(const std::string& name) override { return kEnvironment(name); }
  void NoteExistingWindows() override { calls.push_back("note windows"); }
  std::optional<std::int64_t> StartProgram(const ProgramCall& call) override {
    calls.push_back("start " + call.program + " | " + call.parameters);
    return programId_;
  }
  void ReleaseProgram() override { calls.push_back("release"); }
  std::optional<WindowId> FindPersonalizationWindow(int osVersionCode, std::int64_t programId) override {
    calls.push_back("look " + std::to_string(osVersionCode) + " " + std::to_string(programId));
    // The found window is 0x77, recorded as 119 in the hide and send lines.
    if (++looks_ == windowAtLook_) return WindowId{0x77};
    return std::nullopt;
  }
  void HideWindow(WindowId window) override { calls.push_back("hide " + std::to_string(window)); }
  void SendToWindow(WindowId window, WindowMessage m) override {
    calls.push_back("send " + std::to_string(window) + " " + std::to_string(m.message) + " " +
                    std::to_string(m.wParam));
  }
  void SetDesktopWallpaper(const std::string& path) override { calls.push_back("wallpaper " + path); }
  // Delays are only recorded, so the test runs without waiting and still checks every pause.
  void Delay(int milliseconds) override { calls.push_back("wait " + std::to_string(milliseconds)); }

 private:
  int osVersionCode_;
  std::optional<std::int64_t> programId_;
  int windowAtLook_;
  int looks_ = 0;
};

using Calls = std::vector<std::string>;

// Joins expected call lists in order, for runs built from a fixed start, a repeated middle and a
// fixed end.
Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// %THEMES% is expanded through kEnvironment before the path reaches the call, hence D:\Themes
// here.
const std::string kStartControlPanel =
    std::string("start ") + kRundll32 + " | " + kDeskCpl + "\"D:\\Themes\\x.theme\"";
// An opened document has no parameters, so the line ends in " | ".
const std::string kOpenTheme = "start D:\\Themes\\x.theme | ";

TEST(ApplyTheme, StepsByVersionAndVariant) {
  struct Case {
    const char* name;
    int osVersionCode;
    std::optional<std::int64_t> programId;
    std::optional<WallpaperTail> tail;
    Calls calls;
  };
  const Case cases[] = {
      {"Vista, settings program", 70, 4242, std::nullopt,
       {"note windows", kStartControlPanel, "wait 100", "look 70 4242", "wait 100", "look 70 4242",
        "release", "hide 119", "wait 2000", "send 119 656 13"}},
      {"Windows 7, launcher with wallpaper", 80, 4242, WallpaperTail{"D:\\%B%\\w.jpg"},
       {"note windows", kStartControlPanel, "wait 100", "look 80 4242", "wait 100", "look 80 4242",
        "release", "hide 119", "wait 2000", "send 119 16 0", "wait 1000", "wait 3000",
        "wallpaper D:\\%B%\\w.jpg"}},
      {"Windows 10, launcher without wallpaper", 110, kNoProgramId, WallpaperTail{""},
       {"note windows", kOpenTheme, "wait 100", "look 110 -1", "wait 100", "look 110 -1", "release", "hide 119", "wait 2000", "send 119 16 0", "wait 1000"}},
      // Nothing started (a theme file that is gone): nothing to wait for, no wallpaper.
      {"nothing started", 100, std::nullopt, WallpaperTail{"D:\\w.jpg"},
       {"note windows", kOpenTheme}},
  };
  for (const Case& c : cases) {
    // Each run finds the window at the second look, so two wait-and-look pairs come before
    // release.
    RecordingSystem system(c.osVersionCode, c.programId, 2);
    // A missing tail ends the run with the close message. An empty wallpaper adds only the 1000 ms
    // pause. A path adds 3000 ms more and then the wallpaper, passed on as given with %B%
    // unexpanded. With no id at all, nothing was started and the run stops after the start.
    EXPECT_EQ(ApplyTheme(system, "%THEMES%\\x.theme", c.tail), 0);
    EXPECT_EQ(system.calls, c.calls) << c.name;
  }
}

TEST(ApplyTheme, AboveWindows7APathThatNamesNoThemeFileStartsNothing) {
  // At 110 a path that names no theme file gives no call at all, not even the note of existing
  // windows.
  RecordingSystem system(110, kNoProgramId, 1);
  EXPECT_EQ(ApplyTheme(system, "%THEMES%\\x.theme.exe", WallpaperTail{"D:\\w.jpg"}), 0);
  EXPECT_EQ(system.calls, Calls{});
}

TEST(ApplyTheme, GivesUpOnAWindowThatNeverShowsAndStillSetsTheWallpaper) {
  Calls looks;
  // kMaxWindowPolls wait-and-look pairs, since look 0 is never reached.
  for (int i = 0; i < kMaxWindowPolls; ++i) {
    looks.push_back("wait 100");
    looks.push_back("look 100 -1");
  }
  RecordingSystem launcher(100, kNoProgramId, 0);
  ApplyTheme(launcher, "%THEMES%\\x.theme", WallpaperTail{"D:\\w.jpg"});
  // Without a window there is nothing to hide or close, yet the program is released and the
  // wallpaper tail still runs.
  EXPECT_EQ(launcher.calls, Concat({{"note windows", kOpenTheme}, looks,
                                    {"release", "wait 1000", "wait 3000", "wallpaper D:\\w.jpg"}}));

  RecordingSystem settings(100, kNoProgramId, 0);
  ApplyTheme(settings, "%THEMES%\\x.theme", std::nullopt);
  // Without a tail the run ends at release.
  EXPECT_EQ(settings.calls, Concat({{"note windows", kOpenTheme}, looks, {"release"}}));
}

}  // namespace
}  // namespace vistrel
