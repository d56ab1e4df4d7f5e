// Faults around the settings file and the launcher's bounds: the launcher ended by force at each
// stage of a due run, the settings program saving while the launcher runs, surroundings that fail
// under the launcher, and the settings program started with a very long theme list. Each case
// prints rows of the fault table (support/FaultTable.h); times are figures, and the only time
// limits are there to catch a hang.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <tlhelp32.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "doubles/personalization/Install.h"
#include "e2e/support/FaultTable.h"

namespace vistrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kLauncher = "Vistrel_Launch.exe";
const std::string kSettingsProgram = "Vistrel.exe";
const char kTitle[] = "Vistrel v1.6";
// The settings program's controls: their numbers plus 100; the list lies inside its frame.
constexpr int kIdBase = 100;
enum : int { kApply = 6, kFrame = 8, kList = 9 };

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// From the start of an ended process to its end.
long long Lifetime(const Process& process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process.Handle(), &created, &ended, &kernel, &user)) return -1;
  auto ticks = [](FILETIME t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(ended) - ticks(created)) / 10000;
}

// Ends what an ended process had started and left running. A launcher cut off right after it
// started a stand-in leaves one that has not logged its process id yet, and whose window a
// later run would take for its own.
void EndChildrenOf(DWORD parentId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parentId) continue;
    if (HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(child, 1);
      WaitForSingleObject(child, 5000);
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
}

// Both programs as on Windows 10, in one sandbox; the stand-ins log into it. "Übernehmen" puts
// a link into the prefix's Startup folder, which every later Wine session would run: it is
// removed before and after.
class Fault : public ::testing::Test {
 protected:
  Fault() : box_("fault"), launcherVersion_(kLauncher, "win10"), settingsVersion_(kSettingsProgram, "win10") {
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
    CreateDirectoryA(box_.Path("Themen").c_str(), nullptr);
    launcher_ = box_.CopyProgram(kLauncher);
  }
  ~Fault() override {
    doubles::EndStandIns(Log());
    ResetDesktopWallpaper();
  }

  std::string File() const { return box_.Path("AppData\\Vistrel\\Vistrel.ini"); }
  std::string Log() const { return box_.Path("stand-in.log"); }
  std::string NextTheme() const { return box_.Path("Themen\\Blau.theme"); }

  // A due state as a user may have left it (no comments, no blanks around "="), so that it
  // differs from anything the settings program writes. The next theme is Blau.theme, with
  // two extra wallpapers.
  std::string OldContent() const {
    return "[WindowsStartUp]\r\nPlayStartSound=0\r\n[Rotation]\r\nStepWide=0\r\n"
           "[LastChange]\r\nDay=1\r\nCurrentThemeNumber=0\r\n"
           "[Themes]\r\nEntry0=" + box_.Path("Themen\\Rot.theme") + "\r\nEntry1=" + NextTheme() + "\r\n"
           "[Wallpapers]\r\nEntry1=D:\\Bilder\\Berg.jpg*D:\\Bilder\\See.jpg*0\r\n";
  }

  // `content` as the settings file, without leftovers of an earlier case.
  void Prepare(const std::string& content) {
    DeleteFileA((File() + ".tmp").c_str());
    DeleteFileA(Log().c_str());
    WriteFile(File(), content);
  }

  std::map<std::string, std::string> Environment(const std::string& standInMode = "window") const {
    return {{"APPDATA", box_.Path("AppData")}, {"VISTREL_DOUBLE_LOG", Log()}, {"VISTREL_DOUBLE_MODE", standInMode}};
  }

  // What a finished due run makes of `content`. The next theme file is missing for it, so the
  // run ends right after its write.
  std::string Rotated(const std::string& content) {
    DeleteFileA(NextTheme().c_str());
    Prepare(content);
    Process run(launcher_, Environment());
    EXPECT_EQ(run.Wait(20s), DWORD{0});
    return ReadFile(File());
  }

  bool LogHasLine(const std::string& prefix) const {
    return !doubles::LogValues(doubles::ReadLog(Log()), prefix).empty();
  }

  // One start of the settings program: the time until its main window shows `rows` rows, or
  // -1 when it does not within two minutes. The program is closed again.
  long long TimeUntilShown(const std::string& settingsExe, int rows) {
    const auto start = Clock::now();
    Process settings(settingsExe, {{"APPDATA", box_.Path("AppData")}});
    HWND main = nullptr;
    const bool shown = WaitUntil(
        [&] {
          main = nullptr;
          for (HWND window : TopLevelWindows(settings.Id())) {
            if (IsWindowVisible(window) && WindowText(window) == kTitle) main = window;
          }
          if (!main) return false;
          HWND list = GetDlgItem(GetDlgItem(main, kIdBase + kFrame), kIdBase + kList);
          return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == rows;
        },
        120s);
    const long long milliseconds = MillisecondsSince(start);
    if (!shown) return -1;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(settings.Wait(30s), DWORD{0}) << "closing an unchanged list asked a question";
    return milliseconds;
  }

  ScopedAutostartLink noLink_;
  Sandbox box_;
  ScopedWindowsVersion launcherVersion_;
  ScopedWindowsVersion settingsVersion_;
  std::string launcher_;
};

// The rename that replaces the file is one step: wherever the run is cut off, the file holds
// the old content or the new, never a part or a mix.
TEST_F(Fault, TheLauncherEndedByForceLeavesTheOldOrTheNewFile) {
  const std::string rotated = Rotated(OldContent());
  ASSERT_NE(rotated, OldContent());
  const KnownContents known{{"old", OldContent()}, {"new", rotated}};
  WriteFile(NextTheme(), "[Theme]\r\n");

  // One run, ended once `reached` returns; true when the file holds the new content.
  auto killedRun = [&](const std::string& what, const std::string& standInMode,
                       const std::function<void()>& reached) {
    Prepare(OldContent());
    Process run(launcher_, Environment(standInMode));
    EXPECT_TRUE(run.Started());
    reached();
    run.Kill();
    EndChildrenOf(run.Id());
    doubles::EndStandIns(Log());
    PrintFaultRow("killed " + what, Lifetime(run), SettingsFileHeld(File(), known));
    const std::string content = ReadFile(File());
    EXPECT_TRUE(content == OldContent() || content == rotated) << what << ":\n" << content;
    return content == rotated;
  };
  auto after = [&](int milliseconds) {
    return killedRun("after " + std::to_string(milliseconds) + " ms", "window", [=] { Sleep(milliseconds); });
  };

  // Coarse, then twice finer across the moment the file changed (the moment varies from run
  // to run with the load of the machine).
  int lastOld = -1;
  int firstNew = -1;
  for (int delay : {0, 5, 10, 20, 50, 100, 200, 500}) {
    if (after(delay)) {
      if (firstNew < 0) firstNew = delay;
    } else if (firstNew < 0) {
      lastOld = delay;
    }
  }
  if (lastOld >= 0 && firstNew > lastOld + 1) {
    const int step = std::max(1, (firstNew - lastOld) / 10);
    for (int pass = 0; pass < 2; ++pass) {
      for (int delay = lastOld + step; delay < firstNew; delay += step) after(delay);
    }
  }

  // The later stages, each reached as the stand-in logs it.
  auto untilLogged = [&](const std::string& prefix, int thenMilliseconds) {
    return [=, this] {
      EXPECT_TRUE(WaitUntil([&] { return LogHasLine(prefix); }, 20s)) << "no \"" << prefix << "\" logged";
      Sleep(thenMilliseconds);
    };
  };
  EXPECT_TRUE(killedRun("while it looks for a window that never opens", "nowindow", untilLogged("end", 300)));
  EXPECT_TRUE(killedRun("in the pause before the close", "window", untilLogged("hidden", 500)));
  EXPECT_TRUE(killedRun("in the pause before the wallpaper", "window", untilLogged("WM_CLOSE", 1500)));
}

// "Übernehmen" and a launcher run at once, the launcher started at staggered times around the
// click. The two programs keep each other out of the file while one of them rewrites it, and
// the one kept out drops its write: afterwards the file is one program's complete content.
TEST_F(Fault, SavingWhileTheLauncherRunsLeavesOneProgramsWholeFile) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  // No theme file exists: neither program hands a theme to Windows, and both end quickly.
  const std::string oldRotated = Rotated(OldContent());

  struct Interleaving {
    std::string content;
    long long launcherMilliseconds = -1;  // its whole run
  };
  // One click on "Übernehmen", and when asked a launcher started `launcherOffset` ms after it
  // (before it, when negative).
  auto save = [&](std::optional<int> launcherOffset) {
    Interleaving result;
    Prepare(OldContent());
    Process settings(settingsExe, {{"APPDATA", box_.Path("AppData")}});
    HWND main = WaitForTitledWindow(settings.Id(), kTitle, 20s);
    EXPECT_NE(main, nullptr);
    HWND apply = GetDlgItem(main, kIdBase + kApply);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(apply) != FALSE; }, 10s));
    std::optional<Process> launcher;
    auto startLauncher = [&] { launcher.emplace(launcher_, Environment()); };
    if (launcherOffset && *launcherOffset < 0) {
      startLauncher();
      Sleep(static_cast<DWORD>(-*launcherOffset));
    }
    PostClick(apply);
    if (launcherOffset && *launcherOffset >= 0) {
      Sleep(static_cast<DWORD>(*launcherOffset));
      startLauncher();
    }
    if (launcher) {
      EXPECT_EQ(launcher->Wait(20s), DWORD{0}) << "the launcher did not end";
      result.launcherMilliseconds = Lifetime(*launcher);
    }
    EXPECT_EQ(settings.Wait(30s), DWORD{0}) << "\xDC" "bernehmen did not end the settings program";
    result.content = ReadFile(File());
    return result;
  };

  const std::string saved = save(std::nullopt).content;
  ASSERT_NE(saved, OldContent());
  const std::string savedRotated = Rotated(saved);
  const KnownContents known{{"old", OldContent()}, {"old rotated", oldRotated}, {"saved", saved},
                            {"saved rotated", savedRotated}};
  std::set<std::string> whole;
  for (const auto& [name, bytes] : known) whole.insert(bytes);
  std::map<std::string, int> outcomes;
  // True when the launcher's write came after the save.
  auto interleave = [&](int offset) {
    const Interleaving run = save(offset);
    const std::string held = SettingsFileHeld(File(), known);
    PrintFaultRow("saved with a launcher started " + std::to_string(offset) + " ms after the click",
                  run.launcherMilliseconds, held);
    ++outcomes[held];
    EXPECT_TRUE(whole.contains(run.content)) << "offset " << offset << ":\n" << run.content;
    return run.content == savedRotated;
  };
  // A launcher run writes within a few dozen milliseconds of its start, the settings program
  // right after the click: the offsets reach from the launcher being done before the click to
  // it starting after the save. Then finer across the offsets where the order turned.
  int lastBefore = -220;
  int firstAfter = 200;
  for (int offset = -200; offset <= 180; offset += 20) {
    if (interleave(offset)) {
      firstAfter = std::min(firstAfter, offset);
    } else if (offset < firstAfter) {
      lastBefore = offset;
    }
  }
  for (int offset = lastBefore + 4; offset < firstAfter; offset += 4) interleave(offset);
  for (const auto& [held, count] : outcomes) std::printf("[ fault    ] outcome %s: %d times\n", held.c_str(), count);
}

// What the launcher cannot rely on. It ends in every case, within its own bounds: the window
// search (about 30 s) and the close message's timeout (5 s). A theme file that is gone and a
// window that never opens are rows of ThemeApplicationTest.
TEST_F(Fault, TheLauncherEndsWithinItsBoundsWhenItsSurroundingsFail) {
  WriteFile(box_.Path("Datei"), "no folder");
  std::string missingDrive;
  for (char letter = 'Q'; letter <= 'Y' && missingDrive.empty(); ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) missingDrive = root;
  }
  ASSERT_FALSE(missingDrive.empty()) << "every drive letter from Q to Y is in use";

  const std::string rotated = Rotated(OldContent());
  const KnownContents known{{"old", OldContent()}, {"new", rotated}};
  struct Case {
    std::string what;
    std::string appData;  // the settings folder lies below it
    std::string standInMode;
  };
  const Case cases[] = {
      {"APPDATA inside a file", box_.Path("Datei\\AppData"), "window"},
      {"APPDATA on a drive that does not exist", missingDrive + "AppData", "window"},
      {"personalization window stops answering", box_.Path("AppData"), "hung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(NextTheme(), "[Theme]\r\n");
    Prepare(OldContent());
    auto environment = Environment(c.standInMode);
    environment["APPDATA"] = c.appData;
    Process run(launcher_, environment);
    EXPECT_EQ(run.Wait(90s), DWORD{0}) << "the launcher did not end";
    doubles::EndStandIns(Log());
    const std::string used = c.appData + "\\Vistrel\\Vistrel.ini";
    PrintFaultRow(c.what, Lifetime(run), SettingsFileHeld(used, known));
    EXPECT_EQ(ReadFile(File()), c.appData == box_.Path("AppData") ? rotated : OldContent());
  }

  // An environment without APPDATA: the folder that APPDATA would name, as the shell knows it,
  // and not a folder at the root of the current drive.
  char shellAppData[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shellAppData)));
  const std::string userFolder = std::string(shellAppData) + "\\Vistrel";
  const std::string userFile = userFolder + "\\Vistrel.ini";
  ASSERT_FALSE(FileExists(userFile)) << "the prefix's own settings file is in the way";
  CreateDirectoryA(userFolder.c_str(), nullptr);
  WriteFile(userFile, OldContent());
  WriteFile(NextTheme(), "[Theme]\r\n");
  auto environment = Environment("window");
  environment["APPDATA"] = "";
  Process run(launcher_, environment);
  EXPECT_EQ(run.Wait(90s), DWORD{0}) << "the launcher did not end";
  doubles::EndStandIns(Log());
  PrintFaultRow("APPDATA not set", Lifetime(run), SettingsFileHeld(userFile, known));
  EXPECT_EQ(ReadFile(userFile), rotated);
  DeleteFileA(userFile.c_str());
  RemoveDirectoryA(userFolder.c_str());
  EXPECT_FALSE(FileExists(box_.Dir().substr(0, 3) + "Vistrel")) << "a settings folder at the drive's root";
}

// From the start of the process until the main window shows every row: a list of 10,000
// themes (the files need not exist) against 1,000 and none, each the best of three starts.
TEST_F(Fault, StartUpTimeGrowsWithTheThemeList) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  std::map<int, long long> times;
  Prepare("");
  TimeUntilShown(settingsExe, 0);  // the first start of a copied program pays for more than itself
  for (int rows : {0, 1000, 10000}) {
    std::string themes;
    for (int row = 0; row < rows; ++row) {
      themes += "Entry" + std::to_string(row) + "=C:\\Themen\\Thema " + std::to_string(row) + ".theme\r\n";
    }
    Prepare("[Rotation]\r\nStepWide=1\r\n[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\n" + themes);
    for (int start = 0; start < 3; ++start) {
      const long long milliseconds = TimeUntilShown(settingsExe, rows);
      ASSERT_GE(milliseconds, 0) << rows << " rows were not shown";
      if (start == 0 || milliseconds < times[rows]) times[rows] = milliseconds;
    }
    std::printf("[ startup  ] %d rows: %lld ms until the window shows them all\n", rows, times[rows]);
  }
  std::printf("[ startup  ] 10000 rows against 1000: %.1f times the time; beyond the empty list %lld ms against %lld ms\n",
              static_cast<double>(times[10000]) / static_cast<double>(times[1000]), times[10000] - times[0],
              times[1000] - times[0]);
}

}  // namespace
}  // namespace vistrel::e2e
