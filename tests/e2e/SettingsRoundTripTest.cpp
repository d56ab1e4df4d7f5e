// Both programs together, as a user meets them: the settings program loads a stored file,
// "Übernehmen" writes it anew and puts the launcher into the Startup folder, the launcher
// rotates on that state, and "Deaktivieren" takes the launcher out again.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "doubles/personalization/Install.h"
#include "tests/support/ShellLinkReader.h"

namespace vistrel::e2e {
namespace {

// The controls' window ids are their numbers plus 100; the list lies inside its frame.
constexpr int kIdBase = 100;
enum : int { kInterval = 5, kApply = 6, kDeactivate = 7, kFrame = 8, kList = 9, kLogonSound = 11 };

const char kTitle[] = "Vistrel v1.6";

int TodayDayOfMonth() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wDay;
}

// One run of the settings program from `exe` with its settings under `appData`.
class SettingsWindow {
 public:
  SettingsWindow(const std::string& exe, const std::string& appData, const std::string& standInLog = "")
      : process_(exe, {{"APPDATA", appData}, {"VISTREL_DOUBLE_LOG", standInLog}}), main_(WaitForTitledWindow(process_.Id(), kTitle, 20s)) {}

  Process& Program() { return process_; }
  HWND Main() const { return main_; }
  HWND Control(int number) const {
    return number == kList ? GetDlgItem(Control(kFrame), kIdBase + kList) : GetDlgItem(main_, kIdBase + number);
  }
  bool Enabled(int number) const { return IsWindowEnabled(Control(number)) != FALSE; }
  std::vector<std::string> Rows() const { return ListViewRows(Control(kList)); }
  std::vector<int> SelectedRows() const { return ListViewSelectedRows(Control(kList)); }
  LRESULT Interval() const { return SendMessageA(Control(kInterval), CB_GETCURSEL, 0, 0); }
  bool LogonSoundTicked() const { return SendMessageA(Control(kLogonSound), BM_GETCHECK, 0, 0) == BST_CHECKED; }

 private:
  Process process_;
  HWND main_;
};

// A prepared file as a user might have edited it: other spacing, no comments, a wallpaper text
// for a theme that is not in the list, and themes with characters outside ASCII.
struct Prepared {
  explicit Prepared(const Sandbox& box)
      : themes{box.Path("Themen\\Berg.theme"), box.Path("Themen\\Gr\xFCn & Blau.theme"),
               box.Path("Themen\\See.theme")},
        wallpapers(box.Path("Bilder\\a.JPG") + "*" + box.Path("Bilder\\b.JPG") + "*0") {}

  std::string File() const {
    return "[WindowsStartUp]\r\nPlayStartSound=0\r\n"
           "[Rotation]\r\nStepWide=3\r\n"
           "[LastChange]\r\nDay=1\r\nCurrentThemeNumber=1\r\n"
           "[Themes]\r\nEntry0=" + themes[0] + "\r\nEntry1=" + themes[1] + "\r\nEntry2=" + themes[2] + "\r\n"
           "[Wallpapers]\r\nEntry2=" + wallpapers + "\r\nEntry5=C:\\verloren.JPG*0\r\n";
  }

  // The file as the settings program writes it.
  std::string Saved(int stepWide, int day, int themeNumber, const std::string& wallpaperText) const {
    return "; Vistrel configuration file - please do not change this lines!\r\n; \r\n"
           "[WindowsStartUp]\r\n; \r\nPlayStartSound = 0\r\n; \r\n"
           "[Rotation]\r\n; \r\nStepWide = " + std::to_string(stepWide) + "\r\n; \r\n"
           "[LastChange]\r\n; \r\nDay = " + std::to_string(day) + "\r\nCurrentThemeNumber = " +
           std::to_string(themeNumber) + "\r\n; \r\n"
           "[Themes]\r\n; \r\nEntry0 = " + themes[0] + "\r\nEntry1 = " + themes[1] + "\r\nEntry2 = " + themes[2] +
           "\r\n; \r\n"
           "[Wallpapers]\r\n; \r\nEntry2 = " + wallpaperText + "\r\n";
  }

  std::vector<std::string> themes;
  std::string wallpapers;
};

TEST(SettingsRoundTrip, ApplyStoresAppliesAndLinksTheLauncherWhichThenRotates) {
  ScopedAutostartLink noLink;
  Sandbox box("roundtrip");
  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  ScopedWindowsVersion launcherOnWindows10("Vistrel_Launch.exe", "win10");
  const std::string settingsExe = box.CopyProgram("Vistrel.exe");
  const std::string launcherExe = box.CopyProgram("Vistrel_Launch.exe");
  const std::string appData = box.Path("AppData");
  const std::string file = appData + "\\Vistrel\\Vistrel.ini";
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  const Prepared prepared(box);
  WriteFile(file, prepared.File());
  // Windows 10 hands the theme file to the program of its type: here the stand-in, which logs
  // what it receives and how its window is treated.
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  CreateDirectoryA(box.Path("Themen").c_str(), nullptr);
  for (const std::string& theme : prepared.themes) WriteFile(theme, "[Theme]\r\n");
  const std::string standInLog = box.Path("stand-in.log");
  struct EndStandIns {
    std::string log;
    ~EndStandIns() { doubles::EndStandIns(log); }
  } endStandIns{standInLog};

  // Loaded: the rows, the stored theme selected, the stored interval; the check box, ticked
  // when the window is built on Windows 10, cleared as the file says.
  int dayBefore = 0;
  {
    SettingsWindow run(settingsExe, appData, standInLog);
    ASSERT_NE(run.Main(), nullptr);
    EXPECT_EQ(run.Rows(), prepared.themes);
    EXPECT_EQ(run.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(run.Interval(), 3);
    EXPECT_FALSE(run.LogonSoundTicked());
    EXPECT_FALSE(run.Enabled(kDeactivate)) << "no autostart link yet";
    ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kApply); }, 10s));

    // Every sign-in from now on, so that the launcher below has something to do.
    ComboBoxChoose(run.Control(kInterval), 0);
    dayBefore = TodayDayOfMonth();
    PostClick(run.Control(kApply));
    ASSERT_EQ(run.Program().Wait(30s), DWORD{0}) << "\xDC" "bernehmen did not end the program";
  }
  const int dayAfter = TodayDayOfMonth();
  // The selected theme was applied: its window hidden, then closed.
  const std::vector<std::string> applied{"window Anpassung", "hidden", "WM_CLOSE", "end"};
  EXPECT_TRUE(WaitUntil([&] { return doubles::LogEvents(doubles::ReadLog(standInLog)) == applied; }, 10s));
  EXPECT_EQ(doubles::LogValues(doubles::ReadLog(standInLog), "file "), std::vector<std::string>{prepared.themes[1]});

  const std::string saved = ReadFile(file);
  EXPECT_TRUE(saved == prepared.Saved(0, dayBefore, 1, prepared.wallpapers) ||
              saved == prepared.Saved(0, dayAfter, 1, prepared.wallpapers))
      << saved;
  EXPECT_EQ(box.List("AppData\\Vistrel"), std::vector<std::string>{"Vistrel.ini"});

  // The shortcut as Windows reads it at sign-in: the launcher beside the settings program.
  const auto link = testing::ReadShellLink(AutostartLink());
  ASSERT_TRUE(link.has_value()) << "no autostart link";
  EXPECT_EQ(link->target, launcherExe);
  EXPECT_EQ(link->arguments, "");
  EXPECT_EQ(link->workingFolder, box.Dir());
  EXPECT_EQ(link->description, "Vistrel-Launcher");
  EXPECT_EQ(link->storedShowCommand, SW_SHOWNORMAL);
  EXPECT_EQ(link->hotkey, 0);
  EXPECT_EQ(link->iconFile, launcherExe);
  EXPECT_EQ(link->iconIndex, 0);
  // The launcher carries one icon, and the index names it.
  EXPECT_EQ(ExtractIconExA(launcherExe.c_str(), -1, nullptr, nullptr, 0), 1u);
  HICON icon = nullptr;
  EXPECT_EQ(ExtractIconExA(launcherExe.c_str(), link->iconIndex, &icon, nullptr, 1), 1u);
  if (icon) DestroyIcon(icon);

  // The launcher, started as the link says (Wine's shell gives no handle of a process started
  // through a link), moves on to the next theme and its first extra wallpaper.
  {
    DeleteFileA(standInLog.c_str());
    Process launcher(link->target, {{"APPDATA", appData}, {"VISTREL_DOUBLE_LOG", standInLog}}, link->workingFolder);
    EXPECT_EQ(launcher.Wait(30s), DWORD{0});
  }
  EXPECT_EQ(doubles::LogValues(doubles::ReadLog(standInLog), "file "), std::vector<std::string>{prepared.themes[2]});
  const std::string moved = box.Path("Bilder\\a.JPG") + "*" + box.Path("Bilder\\b.JPG") + "*1";
  const std::string rotated = ReadFile(file);
  EXPECT_TRUE(rotated == prepared.Saved(0, dayBefore, 2, moved) || rotated == prepared.Saved(0, dayAfter, 2, moved))
      << rotated;

  // The next start shows the rotated state; "Deaktivieren" answered Yes removes the link.
  {
    SettingsWindow run(settingsExe, appData);
    ASSERT_NE(run.Main(), nullptr);
    EXPECT_EQ(run.Rows(), prepared.themes);
    EXPECT_EQ(run.SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(run.Interval(), 0);
    ASSERT_TRUE(run.Enabled(kDeactivate)) << "the autostart link was not found";
    PostClick(run.Control(kDeactivate));
    HWND question = WaitForMessageBox(run.Program().Id(), 10s);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(MessageBoxText(question), "M\xF6" "chten Sie die Rotation wirklich stoppen ?");
    AnswerMessageBox(question, IDYES);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(AutostartLink()) && !run.Enabled(kDeactivate); }, 10s));
    PostMessageA(run.Main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Program().Wait(10s), DWORD{0}) << "closing asked a question";
  }
  EXPECT_EQ(ReadFile(file), rotated) << "closing or deactivating touched the settings";
}

// While "Übernehmen" waits for the personalization window, the main window is disabled yet
// answers the system (no "not responding" ghost); a link that cannot be written is reported
// naming the Startup folder, and the window stays, usable, with nothing clicked meanwhile
// taking effect.
TEST(SettingsRoundTrip, ApplyWaitsWithAPaintingWindowAndReportsALinkThatCannotBeWritten) {
  ScopedAutostartLink noLink;
  Sandbox box("applywait");
  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  const std::string settingsExe = box.CopyProgram("Vistrel.exe");
  const std::string appData = box.Path("AppData");
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  CreateDirectoryA(box.Path("Themen").c_str(), nullptr);
  const std::string theme = box.Path("Themen\\Berg.theme");
  WriteFile(theme, "[Theme]\r\n");
  WriteFile(appData + "\\Vistrel\\Vistrel.ini",
            "[Rotation]\r\nStepWide=1\r\n[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" + theme + "\r\n");
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());
  const std::string standInLog = box.Path("stand-in.log");
  struct EndStandIns {
    std::string log;
    ~EndStandIns() { doubles::EndStandIns(log); }
  } endStandIns{standInLog};
  // The Startup folder replaced by a file of its name.
  const std::string startup = ShellFolder(CSIDL_STARTUP);
  const std::string startupName = startup.substr(0, startup.size() - 1);
  ASSERT_TRUE(RemoveDirectoryA(startupName.c_str()));
  WriteFile(startupName, "kein Ordner");
  struct RestoreStartup {
    std::string name;
    ~RestoreStartup() {
      DeleteFileA(name.c_str());
      CreateDirectoryA(name.c_str(), nullptr);
    }
  } restore{startupName};

  SetEnvironmentVariableA("VISTREL_DOUBLE_DELAY", "3000");
  SettingsWindow run(settingsExe, appData, standInLog);
  SetEnvironmentVariableA("VISTREL_DOUBLE_DELAY", nullptr);
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kApply); }, 10s));
  PostClick(run.Control(kApply));
  ASSERT_TRUE(WaitUntil([&] { return !doubles::LogValues(doubles::ReadLog(standInLog), "file ").empty(); }, 10s))
      << "the theme was not handed over";
  // Waiting for the window: disabled, and answering within a moment, again and again, as long as
  // the stand-in has not shown its window (on a busy machine that may come before the fourth look).
  auto standInShown = [&] {
    for (const std::string& event : doubles::LogEvents(doubles::ReadLog(standInLog))) {
      if (event.starts_with("window ")) return true;
    }
    return false;
  };
  long long slowest = 0;
  int looks = 0;
  for (; looks < 4 && !standInShown(); ++looks) {
    EXPECT_FALSE(IsWindowEnabled(run.Main())) << "the window takes input while it waits";
    DWORD_PTR result = 0;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_NE(SendMessageTimeoutA(run.Main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0)
        << "the window does not answer while it waits";
    slowest = std::max<long long>(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - asked).count());
    Sleep(400);
  }
  EXPECT_GT(looks, 0) << "the stand-in's window came before the first look";
  std::printf("[ timing   ] main window answers during the wait of the apply: slowest of %d in %lld ms\n", looks, slowest);
  // A click that reaches the "Hinzufügen" button meanwhile is dropped.
  HWND add = run.Control(1);
  PostMessageA(add, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(add, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

  HWND box1 = WaitForMessageBox(run.Program().Id(), 20s);
  ASSERT_NE(box1, nullptr) << "no word about the link";
  EXPECT_EQ(MessageBoxText(box1),
            "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht angelegt werden. Ohne sie "
            "wechseln die Themes nicht.\r\n\r\nOrdner: " + startupName);
  EXPECT_EQ(doubles::LogEvents(doubles::ReadLog(standInLog)),
            (std::vector<std::string>{"window Anpassung", "hidden", "WM_CLOSE", "end"}))
      << "the theme was applied before the link";
  AnswerMessageBox(box1, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(run.Main()) && run.Enabled(kApply); }, 10s));
  EXPECT_FALSE(run.Program().Wait(1500ms).has_value()) << "the window was closed";
  EXPECT_EQ(WaitForMessageBox(run.Program().Id(), 500ms), nullptr) << "the dropped click opened a dialog";
  EXPECT_FALSE(FileExists(startupName + "\\Vistrel_Launch.lnk"));

  // With the folder back in place, the next "Übernehmen" writes the link and ends.
  DeleteFileA(startupName.c_str());
  PostClick(run.Control(kApply));
  EXPECT_EQ(run.Program().Wait(30s), DWORD{0});
  EXPECT_TRUE(FileExists(AutostartLink())) << "the missing Startup folder was not made";
}

// The link as users' machines leave it: a read-only old link is replaced; "Deaktivieren"
// removes a read-only link; a link that stays (held open by another program) is reported,
// naming the folder, and the button stays.
TEST(SettingsRoundTrip, ReadOnlyLinksAreReplacedAndRemovedAndALinkThatStaysIsReported) {
  ScopedAutostartLink noLink;
  Sandbox box("readonly");
  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  const std::string settingsExe = box.CopyProgram("Vistrel.exe");
  const std::string appData = box.Path("AppData");
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  CreateDirectoryA(box.Path("Themen").c_str(), nullptr);
  const std::string theme = box.Path("Themen\\See.theme");
  WriteFile(theme, "[Theme]\r\n");
  WriteFile(appData + "\\Vistrel\\Vistrel.ini", "[Themes]\r\nEntry0=" + theme + "\r\n");
  const std::string standInLog = box.Path("stand-in.log");
  struct EndStandIns {
    std::string log;
    ~EndStandIns() { doubles::EndStandIns(log); }
  } endStandIns{standInLog};
  const std::string link = AutostartLink();
  const std::string startup = link.substr(0, link.find_last_of('\\'));

  // An old read-only link (here not even a link) is replaced by the new one.
  WriteFile(link, "alt");
  SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    SettingsWindow run(settingsExe, appData, standInLog);
    ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kApply); }, 10s));
    PostClick(run.Control(kApply));
    EXPECT_EQ(run.Program().Wait(30s), DWORD{0});
  }
  ASSERT_TRUE(testing::ReadShellLink(link).has_value()) << "the read-only link was not replaced";

  // "Deaktivieren" removes a read-only link.
  SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_READONLY);
  const auto deactivate = [&](bool linkStays) {
    SettingsWindow run(settingsExe, appData);
    ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kDeactivate); }, 10s));
    PostClick(run.Control(kDeactivate));
    HWND question = WaitForMessageBox(run.Program().Id(), 10s);
    ASSERT_NE(question, nullptr);
    AnswerMessageBox(question, IDYES);
    if (linkStays) {
      HWND error = nullptr;
      ASSERT_TRUE(WaitUntil([&] {
        error = WaitForMessageBox(run.Program().Id(), 100ms);
        return error && error != question && MessageBoxText(error).rfind("Die Verkn", 0) == 0;
      }, 10s)) << "no word about the link that stays";
      EXPECT_EQ(MessageBoxText(error),
                "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht entfernt werden. Die "
                "Themes wechseln weiter bei jeder Anmeldung.\r\n\r\nOrdner: " + startup);
      AnswerMessageBox(error, IDOK);
      ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(run.Main()) && WaitForMessageBox(run.Program().Id(), 0ms) == nullptr; }, 10s));
      EXPECT_TRUE(run.Enabled(kDeactivate)) << "the button went as if the link were gone";
    } else {
      EXPECT_TRUE(WaitUntil([&] { return !run.Enabled(kDeactivate); }, 10s));
    }
    PostMessageA(run.Main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
  };
  deactivate(false);
  EXPECT_FALSE(FileExists(link)) << "the read-only link stayed";

  // A link that another program holds open stays, and the user hears of it.
  WriteFile(link, "alt");
  HANDLE held = CreateFileA(link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Release {
    HANDLE file;
    ~Release() { CloseHandle(file); }
  } release{held};
  deactivate(true);
  EXPECT_TRUE(FileExists(link));
}

// Values that name nothing: a theme number beyond the list, an interval that is no item, a gap
// in the list. Nothing is selected, so nothing can be applied; closing saves nothing.
TEST(SettingsRoundTrip, StoredValuesOutsideTheListSelectNothing) {
  ScopedAutostartLink noLink;
  Sandbox box("outside");
  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  const std::string settingsExe = box.CopyProgram("Vistrel.exe");
  const std::string appData = box.Path("AppData");
  const std::string file = appData + "\\Vistrel\\Vistrel.ini";
  CreateDirectoryA(appData.c_str(), nullptr);
  CreateDirectoryA((appData + "\\Vistrel").c_str(), nullptr);
  const std::string stored =
      "[Rotation]\r\nStepWide = 9\r\n[LastChange]\r\nCurrentThemeNumber = 2\r\n"
      "[Themes]\r\nEntry0 = C:\\T\\a.theme\r\nEntry1 = C:\\T\\b.theme\r\nEntry3 = C:\\T\\d.theme\r\n";
  WriteFile(file, stored);

  SettingsWindow run(settingsExe, appData);
  ASSERT_NE(run.Main(), nullptr);
  EXPECT_EQ(run.Rows(), (std::vector<std::string>{"C:\\T\\a.theme", "C:\\T\\b.theme"}));
  EXPECT_EQ(run.SelectedRows(), std::vector<int>{});
  EXPECT_EQ(run.Interval(), CB_ERR);
  EXPECT_FALSE(run.Enabled(kApply));
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
  EXPECT_EQ(ReadFile(file), stored);
}

}  // namespace
}  // namespace vistrel::e2e
