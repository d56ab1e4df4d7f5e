// The Windows side of applying a theme: the process environment, starting programs and
// documents, the window search, and whole applications against the personalization stand-ins.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/ApplyTheme_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/PersonalizationWindow_win.h"
#include "common/StartProgram_win.h"
#include "common/ThemeApplySystem_win.h"
#include "doubles/personalization/Install.h"

namespace vistrel {
namespace {

using doubles::LogEvents;
using doubles::LogValues;
using doubles::ReadLog;

std::string TempFile(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "vistrel-win-" + name;
  DeleteFileA(path.c_str());
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The stand-ins inherit this process's environment: where to log, which title, which mode.
class StandInSettings {
 public:
  StandInSettings(const std::string& log, const char* mode = "window", const char* title = "Anpassung")
      : log_(log) {
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("VISTREL_DOUBLE_LOG", log.c_str());
    SetEnvironmentVariableA("VISTREL_DOUBLE_MODE", mode);
    SetEnvironmentVariableA("VISTREL_DOUBLE_TITLE", title);
  }
  ~StandInSettings() {
    doubles::EndStandIns(log_);
    SetEnvironmentVariableA("VISTREL_DOUBLE_LOG", nullptr);
    SetEnvironmentVariableA("VISTREL_DOUBLE_MODE", nullptr);
    SetEnvironmentVariableA("VISTREL_DOUBLE_TITLE", nullptr);
  }

 private:
  std::string log_;
};

// Waits until the log holds `line` (the stand-ins log from their own processes).
bool WaitForLogLine(const std::string& log, const std::string& line, int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 50) {
    for (const std::string& l : ReadLog(log)) {
      if (l == line) return true;
    }
    Sleep(50);
  }
  return false;
}

TEST(EnvironmentValue, ReadsTheProcessEnvironmentWithoutLengthLimit) {
  const std::string longValue(5000, 'x');
  SetEnvironmentVariableA("VISTREL_LONG", longValue.c_str());
  SetEnvironmentVariableA("VISTREL_ROOT", "C:\\Themen");
  SetEnvironmentVariableA("VISTREL_UNSET", nullptr);
  EXPECT_EQ(EnvironmentValue("vistrel_long"), longValue);
  EXPECT_EQ(EnvironmentValue("VISTREL_UNSET"), "");
  EXPECT_EQ(ExpandEnvironmentText(" %Vistrel_Root%\\%VISTREL_UNSET%a.theme "), "C:\\Themen\\a.theme");
  EXPECT_EQ(ExpandEnvironmentText("%VISTREL_LONG%").size(), 5000u);
  SetEnvironmentVariableA("VISTREL_LONG", nullptr);
  SetEnvironmentVariableA("VISTREL_ROOT", nullptr);
}

TEST(StartProgram, StartsProgramsDirectlyAndDocumentsThroughTheirType) {
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  const std::string log = TempFile("start.log");
  StandInSettings settings(log, "nowindow");
  const std::string opener = doubles::StandInDir() + "ThemeOpenerDouble.exe";

  // A program: its own process id, the parameters unchanged behind the quoted path.
  auto program = StartProgram(opener, "\"D:\\a b.theme\"", "");
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->process, nullptr);
  EXPECT_EQ(program->programId, static_cast<std::int64_t>(GetProcessId(program->process)));
  WaitForSingleObject(program->process, 10000);
  EXPECT_EQ(LogValues(ReadLog(log), "command "),
            std::vector<std::string>{"\"" + opener + "\" \"D:\\a b.theme\""});
  EXPECT_EQ(LogValues(ReadLog(log), "file "), std::vector<std::string>{"D:\\a b.theme"});

  // A document: opened by its type's default action, no process id known.
  DeleteFileA(log.c_str());
  const std::string theme = TempFile("Mein Thema.theme");
  WriteText(theme, "[Theme]\r\n");
  auto document = StartProgram(theme, "", "");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->programId, -1);
  EXPECT_TRUE(WaitForLogLine(log, "end", 60000));
  EXPECT_EQ(LogValues(ReadLog(log), "file "), std::vector<std::string>{theme});

  // Neither a program nor a document that exists.
  EXPECT_EQ(StartProgram(TempFile("gone.theme"), "", ""), nullptr);
  DeleteFileA(theme.c_str());
}

// A program saved under a theme's name goes to the theme file type's action like any theme
// file; it is never run itself.
TEST(OpenDocument, HandsAProgramNamedLikeAThemeToTheThemeAction) {
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  const std::string log = TempFile("document.log");
  StandInSettings settings(log, "nowindow");
  const std::string opener = doubles::StandInDir() + "ThemeOpenerDouble.exe";
  const std::string disguised = TempFile("Download.theme");
  ASSERT_TRUE(CopyFileA(opener.c_str(), disguised.c_str(), FALSE));

  auto document = OpenDocument(disguised, ".theme");
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(WaitForLogLine(log, "end", 60000));
  const auto lines = ReadLog(log);
  EXPECT_EQ(LogValues(lines, "file "), std::vector<std::string>{disguised});
  const auto commands = LogValues(lines, "command ");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].rfind("\"" + opener + "\"", 0), 0u) << commands[0];
  // The process the shell started is known, so its window can be told from other programs'.
  EXPECT_EQ(LogValues(lines, "pid "), std::vector<std::string>{std::to_string(document->programId)});

  EXPECT_EQ(OpenDocument(TempFile("gone.theme"), ".theme"), nullptr);
  DeleteFileA(disguised.c_str());
}

// A window of class `className` titled `title`, or of the static class.
HWND AddWindow(std::vector<HWND>& windows, const char* title, bool visible, const char* className = "STATIC") {
  if (std::string(className) != "STATIC") {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
  }
  HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPED | (visible ? WS_VISIBLE : 0), 0, 0, 100,
                                100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  windows.push_back(window);
  return window;
}

// Top-level windows of this process, created for one test.
class TestWindows {
 public:
  ~TestWindows() {
    for (HWND window : windows_) DestroyWindow(window);
  }
  HWND Add(const char* title, bool visible, const char* className = "STATIC") {
    return AddWindow(windows_, title, visible, className);
  }

 private:
  std::vector<HWND> windows_;
};

TEST(FindPersonalizationWindow, TakesTheFirstWindowThatPasses) {
  const std::int64_t self = GetCurrentProcessId();
  {
    // Created last, enumerated first.
    TestWindows windows;
    HWND hiddenByTitle = windows.Add("  aNPASSUNG ", false);
    windows.Add("Anpassung - Systemsteuerung", false);
    EXPECT_EQ(FindPersonalizationWindow(80, self, {}), hiddenByTitle);
    EXPECT_EQ(FindPersonalizationWindow(110, self, ExistingTopLevelWindows()), hiddenByTitle);
    // From Windows 7 on, a window of a program that was not started is never taken, whatever
    // its title or class: these belong to the test program.
    windows.Add("Personalization", true, "CabinetWClass");
    windows.Add("Einstellungen", true, "ApplicationFrameWindow");
    EXPECT_EQ(FindPersonalizationWindow(80, kNoProgramId, {}), nullptr);
    EXPECT_EQ(FindPersonalizationWindow(110, 12345, {}), nullptr);
  }
  {
    TestWindows windows;
    HWND visible = windows.Add("Eigenschaften von Anzeige", true);
    windows.Add("Anpassung", false);
    EXPECT_EQ(FindPersonalizationWindow(70, self, {}), visible);
    EXPECT_EQ(FindPersonalizationWindow(70, kNoProgramId, {}), nullptr);
    // From Windows 7 on, the started program's shown window in any language.
    EXPECT_EQ(FindPersonalizationWindow(90, self, {}), windows.Add("Personnalisation", true));
  }
  {
    TestWindows windows;
    windows.Add("", true);
    EXPECT_EQ(FindPersonalizationWindow(60, self, {}), nullptr);
  }
  // Titles are read up to their 1023rd character.
  {
    TestWindows windows;
    const std::string title = "Anpassung" + std::string(1014, ' ') + "x";
    HWND long1024 = windows.Add(title.c_str(), false);
    EXPECT_EQ(FindPersonalizationWindow(80, self, {}), long1024);
  }
}

// The Windows calls, on a Windows version of the test's choosing.
class SystemAt : public Win32ThemeApplySystem {
 public:
  explicit SystemAt(int osVersionCode) : osVersionCode_(osVersionCode) {}
  int OsVersionCode() override { return osVersionCode_; }

 private:
  int osVersionCode_;
};

std::string WallpaperSetting() {
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", RRF_RT_REG_SZ, nullptr,
               value, &size);
  return value;
}

TEST(ApplyThemeOnWindows, ClosesTheStandInTheWayEachVersionWants) {
  ASSERT_TRUE(doubles::InstallControlPanelDouble());
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  SetEnvironmentVariableA("VISTREL_THEMES", "C:\\Themen");
  const std::string theme = TempFile("Blau.theme");
  WriteText(theme, "[Theme]\r\n");
  char systemRoot[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", systemRoot, MAX_PATH);
  const std::string root = systemRoot;
  std::string controlPanel = "\"";
  controlPanel += root + "\\System32\\rundll32.exe\" ";
  controlPanel += root + "\\System32\\shell32.dll,Control_RunDLL ";
  controlPanel += root + "\\System32\\desk.cpl desk,@Themes /Action:OpenTheme /file:";

  struct Case {
    int osVersionCode;
    std::string themePath;
    std::string command;  // what the stand-in was started with
    std::string file;     // what it received as the theme
    const char* closing;
  };
  const Case cases[] = {
      {60, "%VISTREL_THEMES%\\Blau.theme", controlPanel + "\"C:\\Themen\\Blau.theme\"",
       "/file:C:\\Themen\\Blau.theme", "0x0290 13"},
      {80, "%VISTREL_THEMES%\\Blau.theme", controlPanel + "\"C:\\Themen\\Blau.theme\"",
       "/file:C:\\Themen\\Blau.theme", "WM_CLOSE"},
      {100, theme, "", theme, "WM_CLOSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osVersionCode);
    const std::string log = TempFile("apply.log");
    StandInSettings settings(log, "window", c.osVersionCode >= 80 ? "Einstellungen" : "Eigenschaften");
    SystemAt system(c.osVersionCode);
    EXPECT_EQ(ApplyTheme(system, c.themePath, std::nullopt), 0);
    EXPECT_TRUE(WaitForLogLine(log, "end", 60000));
    const auto lines = ReadLog(log);
    if (!c.command.empty()) {
      EXPECT_EQ(LogValues(lines, "command "), std::vector<std::string>{c.command});
    }
    EXPECT_EQ(LogValues(lines, "file "), std::vector<std::string>{c.file});
    EXPECT_EQ(LogEvents(lines), (std::vector<std::string>{
                                    std::string("window ") + (c.osVersionCode >= 80 ? "Einstellungen" : "Eigenschaften"),
                                    "hidden", c.closing, "end"}));
  }
  SetEnvironmentVariableA("VISTREL_THEMES", nullptr);
  DeleteFileA(theme.c_str());
}

TEST(ApplyThemeOnWindows, LauncherSetsTheWallpaperAfterTheTheme) {
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  const std::string theme = TempFile("Gruen.theme");
  WriteText(theme, "[Theme]\r\n");
  const std::string log = TempFile("wallpaper.log");
  StandInSettings settings(log);
  SystemAt system(110);
  EXPECT_EQ(ApplyTheme(system, theme, WallpaperTail{"D:\\Bilder\\%Berg%.jpg"}), 0);
  EXPECT_EQ(WallpaperSetting(), "D:\\Bilder\\%Berg%.jpg");
  EXPECT_EQ(LogEvents(ReadLog(log)), (std::vector<std::string>{"window Anpassung", "hidden", "WM_CLOSE", "end"}));
  DeleteFileA(theme.c_str());
}

// A personalization window that has stopped answering must not hold the caller: the hide and
// the close are handed over, and the caller goes on.
TEST(ApplyThemeOnWindows, AWindowThatStopsAnsweringDoesNotHoldTheCaller) {
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  const std::string theme = TempFile("Grau.theme");
  WriteText(theme, "[Theme]\r\n");
  const std::string log = TempFile("hung.log");
  StandInSettings settings(log, "hung");
  SystemAt system(110);
  ApplyTheme(system, theme, std::nullopt);
  // The stand-in answers nothing for 15 s after opening its window: had the caller waited for
  // the hide or the close, they would be in the log by now.
  const auto events = LogEvents(ReadLog(log));
  EXPECT_EQ(events, std::vector<std::string>{"window Anpassung"});
  EXPECT_TRUE(WaitForLogLine(log, "end", 60000)) << "the close reaches it once it answers again";
  DeleteFileA(theme.c_str());
}

}  // namespace
}  // namespace vistrel
