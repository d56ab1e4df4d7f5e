#include "common/ApplyTheme.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vistrel {
namespace {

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

TEST(ThemeStartCall, ControlPanelUpToWindows7AndTheFileItselfAbove) {
  struct Case { const char* themePath; int osVersionCode; ProgramCall call; };
  const Case cases[] = {
      {"D:\\T\\Blau.theme", 60, {kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\""}},
      {"D:\\T\\Blau.theme", 75, {kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\""}},
      {"D:\\T\\Blau.theme", 80, {kRundll32, kDeskCpl + "\"D:\\T\\Blau.theme\""}},
      {"D:\\T\\Blau.theme", 85, {"D:\\T\\Blau.theme", ""}},
      {"D:\\T\\Blau.theme", 110, {"D:\\T\\Blau.theme", ""}},
      {"D:\\T\\Blau.theme", 200, {"D:\\T\\Blau.theme", ""}},
      // References in the path are expanded inside the parameters, blanks in it stay; the file
      // opened through its type is taken as the list holds it.
      {"%THEMES%\\Mein Thema .theme", 80, {kRundll32, kDeskCpl + "\"D:\\Themes\\Mein Thema .theme\""}},
      {"%THEMES%\\x.theme", 100, {"%THEMES%\\x.theme", ""}},
      {"", 70, {kRundll32, kDeskCpl + "\"\""}},
  };
  for (const Case& c : cases) {
    const ProgramCall call = ThemeStartCall(c.themePath, c.osVersionCode, kEnvironment);
    EXPECT_EQ(call.program, c.call.program) << c.themePath << " at " << c.osVersionCode;
    EXPECT_EQ(call.parameters, c.call.parameters) << c.themePath << " at " << c.osVersionCode;
  }
}

TEST(StartProgramTexts, CommandLineAndShellFolder) {
  EXPECT_EQ(StartCommandLine(kRundll32, "a b"), "\"C:\\Windows\\System32\\rundll32.exe\" a b");
  EXPECT_EQ(StartCommandLine("\"C:\\x.exe\" -q", ""), "\"C:\\x.exe\" -q");
  EXPECT_EQ(StartCommandLine("C:\\Programme\\x.exe", ""), "\"C:\\Programme\\x.exe\"");

  EXPECT_EQ(ShellStartFolder("D:\\Themes\\x.theme", ""), "D:\\Themes\\");
  EXPECT_EQ(ShellStartFolder("D:\\Themes\\x.theme", "C:\\w"), "C:\\w");
  EXPECT_EQ(ShellStartFolder("x.theme", ""), "");
}

TEST(IsPersonalizationWindow, ByTitleFromWindows7ByVisibleWindowOfTheProgramBefore) {
  struct Case { const char* title; bool visible; std::uint32_t processId; int osVersionCode;
                std::int64_t programId; bool accepted; };
  const Case cases[] = {
      {"Anpassung", true, 7, 80, 7, true},
      {"  EINSTELLUNGEN ", false, 9, 110, kNoProgramId, true},  // hidden, other process
      {"aNpAsSuNg", true, 1, 100, 2, true},
      {"\tAnpassung", true, 7, 80, 7, false},                   // only blanks are trimmed
      {"Anpassung - Systemsteuerung", true, 7, 80, 7, false},
      {"Personalization", true, 7, 110, 7, false},
      {"", true, 7, 80, 7, false},
      // Before Windows 7 the title does not matter, only visibility and the process.
      {"Eigenschaften von Anzeige", true, 42, 60, 42, true},
      {"Anpassung", false, 42, 70, 42, false},
      {"Anpassung", true, 43, 70, 42, false},
      {"Anpassung", true, 0xFFFFFFFF, 70, kNoProgramId, false},  // a shell start names no process
      {"", true, 42, 70, 42, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPersonalizationWindow({c.title, c.visible, c.processId}, c.osVersionCode, c.programId),
              c.accepted)
        << '"' << c.title << "\" at " << c.osVersionCode;
  }
}

TEST(PersonalizationCloseMessage, EnterBeforeWindows7CloseFromThen) {
  EXPECT_EQ(PersonalizationCloseMessage(60), (WindowMessage{0x0290, 13}));
  EXPECT_EQ(PersonalizationCloseMessage(75), (WindowMessage{0x0290, 13}));
  EXPECT_EQ(PersonalizationCloseMessage(80), (WindowMessage{0x0010, 0}));
  EXPECT_EQ(PersonalizationCloseMessage(110), (WindowMessage{0x0010, 0}));
}

// Records every call as one line; the window turns up at the given look.
class RecordingSystem : public ThemeApplySystem {
 public:
  RecordingSystem(int osVersionCode, std::optional<std::int64_t> programId, int windowAtLook)
      : osVersionCode_(osVersionCode), programId_(programId), windowAtLook_(windowAtLook) {}

  std::vector<std::string> calls;

  int OsVersionCode() override { return osVersionCode_; }
  std::string EnvironmentValue(const std::string& name) override { return kEnvironment(name); }
  std::optional<std::int64_t> StartProgram(const ProgramCall& call) override {
    calls.push_back("start " + call.program + " | " + call.parameters);
    return programId_;
  }
  void ReleaseProgram() override { calls.push_back("release"); }
  std::optional<WindowId> FindPersonalizationWindow(int osVersionCode, std::int64_t programId) override {
    calls.push_back("look " + std::to_string(osVersionCode) + " " + std::to_string(programId));
    if (++looks_ == windowAtLook_) return WindowId{0x77};
    return std::nullopt;
  }
  void HideWindow(WindowId window) override { calls.push_back("hide " + std::to_string(window)); }
  void SendToWindow(WindowId window, WindowMessage m) override {
    calls.push_back("send " + std::to_string(window) + " " + std::to_string(m.message) + " " +
                    std::to_string(m.wParam));
  }
  void SetDesktopWallpaper(const std::string& path) override { calls.push_back("wallpaper " + path); }
  void Delay(int milliseconds) override { calls.push_back("wait " + std::to_string(milliseconds)); }

 private:
  int osVersionCode_;
  std::optional<std::int64_t> programId_;
  int windowAtLook_;
  int looks_ = 0;
};

using Calls = std::vector<std::string>;

Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::string kStartControlPanel =
    std::string("start ") + kRundll32 + " | " + kDeskCpl + "\"D:\\Themes\\x.theme\"";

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
       {kStartControlPanel, "wait 100", "look 70 4242", "wait 100", "look 70 4242", "release",
        "hide 119", "wait 2000", "send 119 656 13"}},
      {"Windows 7, launcher with wallpaper", 80, 4242, WallpaperTail{"D:\\%B%\\w.jpg"},
       {kStartControlPanel, "wait 100", "look 80 4242", "wait 100", "look 80 4242", "release",
        "hide 119", "wait 2000", "send 119 16 0", "wait 1000", "wait 3000",
        "wallpaper D:\\%B%\\w.jpg"}},
      {"Windows 10, launcher without wallpaper", 110, kNoProgramId, WallpaperTail{""},
       {"start %THEMES%\\x.theme | ", "wait 100", "look 110 -1", "wait 100", "look 110 -1",
        "release", "hide 119", "wait 2000", "send 119 16 0", "wait 1000"}},
      // Nothing started (a theme file that is gone): nothing to wait for, no wallpaper.
      {"nothing started", 100, std::nullopt, WallpaperTail{"D:\\w.jpg"},
       {"start %THEMES%\\x.theme | "}},
  };
  for (const Case& c : cases) {
    RecordingSystem system(c.osVersionCode, c.programId, 2);
    EXPECT_EQ(ApplyTheme(system, "%THEMES%\\x.theme", c.tail), 0);
    EXPECT_EQ(system.calls, c.calls) << c.name;
  }
}

TEST(ApplyTheme, GivesUpOnAWindowThatNeverShowsAndStillSetsTheWallpaper) {
  Calls looks;
  for (int i = 0; i < kMaxWindowPolls; ++i) {
    looks.push_back("wait 100");
    looks.push_back("look 100 -1");
  }
  RecordingSystem launcher(100, kNoProgramId, 0);
  ApplyTheme(launcher, "%THEMES%\\x.theme", WallpaperTail{"D:\\w.jpg"});
  EXPECT_EQ(launcher.calls, Concat({{"start %THEMES%\\x.theme | "}, looks,
                                    {"release", "wait 1000", "wait 3000", "wallpaper D:\\w.jpg"}}));

  RecordingSystem settings(100, kNoProgramId, 0);
  ApplyTheme(settings, "%THEMES%\\x.theme", std::nullopt);
  EXPECT_EQ(settings.calls, Concat({{"start %THEMES%\\x.theme | "}, looks, {"release"}}));
}

}  // namespace
}  // namespace vistrel
