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
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "common/SealedCopy.h"
#include "doubles/personalization/Install.h"
#include "e2e/support/FaultTable.h"
#include "support/FileIdentity.h"
#include "support/UnixCommand.h"

namespace vistrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FileId;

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
// Wine gives the id of an ended process to a new one, and a process keeps its creator's id
// after the creator has gone: Wine's own desktop and services, started by a wineboot long
// ended, can name the killed run's id as their parent. Only what was created after the run
// itself is its child; ending the others took the desktop away from the next program, whose
// window then never came. Returns how many such elder processes were spared.
int EndChildrenOf(const Process& parent) {
  const unsigned long long parentCreated = doubles::CreationTicks(parent.Handle());
  if (!parentCreated) return 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int spared = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent.Id() || entry.th32ProcessID == parent.Id()) continue;
    HANDLE child = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                               entry.th32ProcessID);
    if (!child) continue;
    if (doubles::CreationTicks(child) >= parentCreated) {
      TerminateProcess(child, 1);
      WaitForSingleObject(child, 5000);
    } else {
      ++spared;
    }
    CloseHandle(child);
  }
  CloseHandle(snapshot);
  return spared;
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

  std::string File() const { return appData_ + "\\Vistrel\\Vistrel.ini"; }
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
    return {{"APPDATA", appData_}, {"VISTREL_DOUBLE_LOG", Log()}, {"VISTREL_DOUBLE_MODE", standInMode}};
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

  // Ends the launcher (or the settings program) inside its write in place, 100 times.
  void KillInsideTheWriteInPlace(bool killLauncher);

  ScopedAutostartLink noLink_;
  Sandbox box_;
  std::string appData_ = box_.Path("AppData");  // the programs' APPDATA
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
    EndChildrenOf(run);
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
    // The bound only catches a hang: beside busy processes Wine may take long to show a window.
    HWND main = WaitForTitledWindow(settings.Id(), kTitle, 120s);
    HWND startMessage = main ? nullptr : WaitForMessageBox(settings.Id(), 0ms);
    EXPECT_NE(main, nullptr) << (startMessage ? "a message instead: " + MessageBoxText(startMessage) : "");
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

// The surroundings of real machines around the settings file, for both programs: a reader that
// keeps it open (in each share mode), the hidden and system attributes, a symbolic link, a folder
// that takes no new files, a read-only file. Whatever can be written is written; what cannot
// stays as it was, the launcher ends as usual, and "Übernehmen" says so, keeps its window with
// the changes, and saves at the next click once the file can be written.
TEST_F(Fault, BothProgramsWriteWhereverTheFileCanBeWritten) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  const std::string folder = box_.Path("AppData\\Vistrel");
  const std::string target = box_.Path("AppData\\Vistrel\\Ziel.ini");
  const std::string unixFolder = testing::UnixPath(folder);
  ASSERT_FALSE(unixFolder.empty()) << "not under Wine";
  const std::string rotated = Rotated(OldContent());

  // One click on "Übernehmen": the settings program's message, if any, and the file afterwards.
  struct Click {
    std::string message;  // empty when the program ended
    long long milliseconds = -1;
    std::string content;
  };
  std::unique_ptr<Process> settings;
  HWND main = nullptr;
  auto startSettings = [&] {
    settings = std::make_unique<Process>(settingsExe, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    main = WaitForTitledWindow(settings->Id(), kTitle, 20s);
    HWND apply = main ? GetDlgItem(main, kIdBase + kApply) : nullptr;
    return apply && WaitUntil([&] { return IsWindowEnabled(apply) != FALSE; }, 10s);
  };
  auto click = [&](const std::string& readFrom) {
    Click result;
    const auto start = Clock::now();
    PostClick(GetDlgItem(main, kIdBase + kApply));
    HWND box = nullptr;
    WaitUntil([&] { return settings->Wait(0ms).has_value() || (box = WaitForMessageBox(settings->Id(), 0ms)); }, 30s);
    result.milliseconds = MillisecondsSince(start);
    if (box) {
      result.message = MessageBoxText(box);
      AnswerMessageBox(box, IDOK);
    }
    result.content = ReadFile(readFrom);
    return result;
  };
  Prepare(OldContent());
  ASSERT_TRUE(startSettings());
  const std::string saved = click(File()).content;
  ASSERT_EQ(settings->Wait(30s), DWORD{0});
  const KnownContents known{{"old", OldContent()}, {"new", rotated}, {"saved", saved}};

  HANDLE reader = INVALID_HANDLE_VALUE;
  auto holdWith = [&](DWORD share) {
    return [&, share] { reader = CreateFileA(File().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr); };
  };
  auto letGo = [&] {
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    reader = INVALID_HANDLE_VALUE;
  };
  constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const bool immutable = testing::RunUnixCommand("chattr +i '" + unixFolder + "' && chattr -i '" + unixFolder + "'");
  struct Case {
    std::string what;
    std::function<void()> setUp;
    std::function<void()> release;  // makes the file writable again, where it was not
    bool writable;
    std::string reason;  // in the settings program's message
    std::string readFrom;
  };
  const Case cases[] = {
      {"held by a reader sharing read", holdWith(FILE_SHARE_READ), letGo, false, "anderen Programm", File()},
      {"held by a reader sharing read and write", holdWith(FILE_SHARE_READ | FILE_SHARE_WRITE), letGo, true, "", File()},
      {"held by a reader sharing read, write and delete",
       holdWith(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE), letGo, true, "", File()},
      {"hidden and system", [&] { SetFileAttributesA(File().c_str(), kHidden); },
       [&] { SetFileAttributesA(File().c_str(), FILE_ATTRIBUTE_NORMAL); }, true, "", File()},
      {"read-only", [&] { SetFileAttributesA(File().c_str(), FILE_ATTRIBUTE_READONLY); },
       [&] { SetFileAttributesA(File().c_str(), FILE_ATTRIBUTE_NORMAL); }, false, "schreibgesch\xFCtzt", File()},
      {"a symbolic link",
       [&] {
         const std::string content = ReadFile(File());
         DeleteFileA(File().c_str());
         WriteFile(target, content);
         EXPECT_TRUE(testing::RunUnixCommand("ln -sf Ziel.ini '" + unixFolder + "/Vistrel.ini'"));
       },
       [] {}, true, "", target},
      {"in a folder that takes no new files",
       [&] { EXPECT_TRUE(testing::RunUnixCommand("chattr +i '" + unixFolder + "'")); },
       [&] { EXPECT_TRUE(testing::RunUnixCommand("chattr -i '" + unixFolder + "'")); }, true, "", File()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == "in a folder that takes no new files" && !immutable) {
      std::printf("[ fault    ] %s: not tried, chattr +i refused here\n", c.what.c_str());
      continue;
    }
    auto cleanUp = [&] {
      letGo();
      if (c.what == "in a folder that takes no new files") testing::RunUnixCommand("chattr -i '" + unixFolder + "'");
      SetFileAttributesA(File().c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(File().c_str());  // a link goes, its target stays
      DeleteFileA(target.c_str());
      // The launcher's log, and what a killed run left of its next one, may stay; anything else
      // left (a link above all) would be what the next case and test write through.
      DeleteFileA((box_.Path("AppData\\Vistrel\\Vistrel_Launch.log")).c_str());
      DeleteFileA((box_.Path("AppData\\Vistrel\\Vistrel_Launch.log.tmp")).c_str());
      std::string left;
      for (const std::string& name : box_.List("AppData\\Vistrel")) left += " " + name;
      EXPECT_EQ(left, "") << "left in the settings folder";
    };

    // The launcher at sign-in: silent, and done in every case.
    Prepare(OldContent());
    c.setUp();
    const std::string before = FileId(File());
    Process run(launcher_, Environment());
    EXPECT_EQ(run.Wait(20s), DWORD{0}) << "the launcher did not end";
    PrintFaultRow("launcher, settings file " + c.what, Lifetime(run), SettingsFileHeld(c.readFrom, known));
    EXPECT_EQ(ReadFile(c.readFrom), c.writable ? rotated : OldContent());
    EXPECT_TRUE(WaitForMessageBox(run.Id(), 0ms) == nullptr);
    if (c.readFrom == target) {
      EXPECT_EQ(FileId(File()), FileId(target)) << "the link was replaced by a file";
    }
    if (c.what == "hidden and system") {
      EXPECT_EQ(GetFileAttributesA(File().c_str()) & kHidden, kHidden);
    }
    c.release();
    cleanUp();

    // "Übernehmen".
    Prepare(OldContent());
    ASSERT_TRUE(startSettings());
    c.setUp();
    const Click first = click(c.readFrom);
    const std::string held = SettingsFileHeld(c.readFrom, known);
    PrintFaultRow("Uebernehmen, settings file " + c.what + (first.message.empty() ? "" : ", message shown"),
                  first.milliseconds, held);
    if (c.writable) {
      EXPECT_EQ(first.message, "");
      EXPECT_EQ(first.content, saved);
      EXPECT_EQ(settings->Wait(30s), DWORD{0});
    } else {
      EXPECT_EQ(first.content, OldContent());
      EXPECT_NE(first.message.find("Die Einstellungen konnten nicht gespeichert werden: " + File()), std::string::npos)
          << first.message;
      EXPECT_NE(first.message.find(c.reason), std::string::npos) << first.message;
      EXPECT_TRUE(IsWindow(main) && IsWindowVisible(main)) << "the window went away";
      // The file can be written again: the same window saves at the next click.
      c.release();
      const Click second = click(c.readFrom);
      EXPECT_EQ(second.message, "");
      EXPECT_EQ(second.content, saved);
      EXPECT_EQ(settings->Wait(30s), DWORD{0});
    }
    if (c.readFrom == target) {
      EXPECT_EQ(FileId(File()), FileId(target)) << "the link was replaced by a file";
    }
    if (c.what == "hidden and system") {
      EXPECT_EQ(GetFileAttributesA(File().c_str()) & kHidden, kHidden);
    }
    EXPECT_FALSE(FileExists(File() + ".tmp"));
    c.release();
    settings.reset();
    cleanUp();
  }
}

// A reader that lets others write keeps the rename out, so each program writes the file in place,
// and is ended at a random moment inside that write, 100 times each. The settings folder lies on
// a disk that takes each write in small pieces with pauses between them (the FUSE file system
// of tests/e2e/share/run-slow-disk-tests.sh), so that the programs' own bytes are ended midway.
// The next run of the other program finds the old content or the new one and leaves it whole,
// with no copy beside it. The rows count the kills that left a cut or mixed file behind: the
// moments that the copy beside the file is there for.
// The two writers are two tests, so that their halves run side by side, each on its own disk.
void Fault::KillInsideTheWriteInPlace(bool killLauncher) {
  const char* slowDisk = std::getenv("VISTREL_SLOW_DISK");
  if (!slowDisk) GTEST_SKIP() << "needs the slow disk of tests/e2e/share/run-slow-disk-tests.sh";
  const Sandbox onSlowDisk("fault", slowDisk);
  appData_ = onSlowDisk.Path("AppData");
  CreateDirectoryA(appData_.c_str(), nullptr);
  CreateDirectoryA((appData_ + "\\Vistrel").c_str(), nullptr);
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  // Long enough for the slowed write to take a while: 400 themes (the files need not exist).
  std::string old = OldContent();
  std::string themes;
  for (int row = 2; row < 400; ++row) {
    themes += "Entry" + std::to_string(row) + "=" + box_.Path("Themen\\Thema " + std::to_string(row) + ".theme") + "\r\n";
  }
  old.insert(old.find("[Wallpapers]"), themes);
  constexpr std::size_t kSealSize = 36;  // what the copy holds beyond the content
  constexpr int kKills = 100;
  std::mt19937 random(23);
  HANDLE reader = INVALID_HANDLE_VALUE;
  auto holdFile = [&] {
    reader = CreateFileA(File().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  };
  auto letGo = [&] {
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    reader = INVALID_HANDLE_VALUE;
  };
  // A reader left open would hold the next test's file.
  struct LetGoAtEnd {
    std::function<void()> letGo;
    ~LetGoAtEnd() { letGo(); }
  } letGoAtEnd{letGo};
  std::map<std::string, int> missed;  // kills of a run that wrote nothing in place
  int sparedElders = 0;
  long long slowestEnd = 0;  // from a kill until Wine says the run has ended
  // Until the complete copy of `content` lies beside the file: the write in place starts now.
  auto untilCopied = [&](const std::string& content, Process& writer) {
    const auto deadline = Clock::now() + 60s;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    while (Clock::now() < deadline && !writer.Wait(0ms)) {
      if (GetFileAttributesExA((File() + ".tmp").c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
          data.nFileSizeLow == content.size() + kSealSize) {
        return true;
      }
      Sleep(1);
    }
    return false;
  };
  // A moment inside the write: about 100 pieces, each 2 ms or more apart.
  auto killInside = [&](Process& writer) {
    Sleep(static_cast<DWORD>(random() % 160));
    const auto killed = Clock::now();
    EXPECT_TRUE(writer.Kill()) << "the killed run did not end";
    slowestEnd = std::max(slowestEnd, MillisecondsSince(killed));
    sparedElders += EndChildrenOf(writer);
    letGo();
  };
  // A killed writer's handle may outlive it for a moment on a loaded machine: the next run then
  // finds the file in use and asks, as it would a user. "Wiederholen" is the user's answer; a
  // file that stays unreadable keeps the main window away, and the test fails on that.
  std::map<std::string, int> startQuestions;
  std::string lastQuestion;
  // A start whose window has not come after 90 s is described at once, ended and made once more:
  // the test is about the file the kills leave, and a second start that fails too fails it. Two
  // loaded runs saw one start in 200 never show its window; the lines say what it was doing.
  auto describeStall = [&](Process& settings) {
    std::string windows;
    for (HWND window : TopLevelWindows(settings.Id())) {
      windows += " \"" + WindowText(window) + "\" (" + ClassName(window) + (IsWindowVisible(window) ? ", visible)" : ")");
    }
    const std::optional<DWORD> ended = settings.Wait(0ms);
    std::printf("[ fault    ] a start of the settings program showed no window within 90 s: %s; windows:%s; file: %s\n",
                ended ? ("ended with " + std::to_string(*ended)).c_str() : "running",
                windows.empty() ? " none" : windows.c_str(), SettingsFileHeld(File(), {}).c_str());
  };
  auto startSettings = [&](const std::map<std::string, std::string>& environment) {
    std::unique_ptr<Process> settings;
    HWND main = nullptr;
    for (int attempt = 0; attempt < 2 && !main; ++attempt) {
      if (settings) settings->Kill();
      settings = std::make_unique<Process>(settingsExe, environment);
      const auto deadline = Clock::now() + 90s;
      while (!main && Clock::now() < deadline) {
        main = WaitForTitledWindow(settings->Id(), kTitle, 200ms);
        if (HWND box = main ? nullptr : WaitForMessageBox(settings->Id(), 0ms)) {
          lastQuestion = MessageBoxText(box);
          ++startQuestions[lastQuestion];
          AnswerMessageBox(box, IDTRYAGAIN);
        }
      }
      if (!main) describeStall(*settings);
    }
    return std::make_pair(std::move(settings), main);
  };
  std::map<std::string, int> outcomes;
  std::map<std::string, int> cut;  // kills that left the file cut or mixed: inside the write
  auto record = [&](const std::string& writer, const std::string& atKill, const std::string& after) {
    if (atKill.starts_with("other")) ++cut[writer];
    ++outcomes[writer + " killed in its write in place: " + (atKill.starts_with("other") ? "cut or mixed" : atKill) +
               "; after the next run: " + after];
  };

  if (killLauncher) {
    // The launcher, then the settings program as the next run: it reads the file at its start.
    const std::string rotated = Rotated(old);
    const KnownContents launcherKnown{{"old", old}, {"new", rotated}};
    for (int kill = 0; kill < kKills; ++kill) {
      SCOPED_TRACE(kill);
      Prepare(old);
      holdFile();
      Process run(launcher_, Environment());
      if (!untilCopied(rotated, run)) ++missed["launcher"];
      killInside(run);
      const std::string atKill = SettingsFileHeld(File(), launcherKnown);
      auto [settings, main] = startSettings({{"APPDATA", appData_}});
      ASSERT_NE(main, nullptr) << "file at the kill: " << atKill
                               << (lastQuestion.empty() ? "" : "; last question answered: " + lastQuestion);
      PostMessageA(main, WM_CLOSE, 0, 0);
      EXPECT_EQ(settings->Wait(30s), DWORD{0});
      const std::string after = SettingsFileHeld(File(), launcherKnown);
      EXPECT_TRUE(after == "old" || after == "new") << after;
      record("launcher", atKill, after);
    }
  } else {
    // "Übernehmen", then the launcher as the next run; it rotates whatever it finds.
    Prepare(old);
    {
      auto [settings, main] = startSettings({{"APPDATA", appData_}});
      ASSERT_NE(main, nullptr);
      PostClick(GetDlgItem(main, kIdBase + kApply));
      ASSERT_EQ(settings->Wait(30s), DWORD{0});
    }
    const std::string saved = ReadFile(File());
    const KnownContents settingsKnown{{"old", old}, {"saved", saved}, {"old rotated", Rotated(old)},
                                      {"saved rotated", Rotated(saved)}};
    for (int kill = 0; kill < kKills; ++kill) {
      SCOPED_TRACE(kill);
      Prepare(old);
      auto [settings, main] = startSettings({{"APPDATA", appData_}});
      ASSERT_NE(main, nullptr);
      holdFile();
      PostClick(GetDlgItem(main, kIdBase + kApply));
      if (!untilCopied(saved, *settings)) ++missed["settings program"];
      killInside(*settings);
      const std::string atKill = SettingsFileHeld(File(), settingsKnown);
      Process next(launcher_, Environment());
      EXPECT_EQ(next.Wait(60s), DWORD{0});
      const std::string after = SettingsFileHeld(File(), settingsKnown);
      EXPECT_TRUE(after == "old rotated" || after == "saved rotated") << after;
      record("settings program", atKill, after);
    }
  }
  for (const auto& [outcome, count] : outcomes) std::printf("[ fault    ] %s: %d times\n", outcome.c_str(), count);
  for (const auto& [writer, count] : missed) {
    std::printf("[ fault    ] %s: %d of %d runs showed no write in place to kill\n", writer.c_str(), count, kKills);
    // A few runs may end their write before the copy is seen; most of them missing means the
    // test never reached the write it is about (a settings file that was a link did that).
    EXPECT_LT(count, kKills / 2) << writer;
  }
  const std::string writer = killLauncher ? "launcher" : "settings program";
  std::printf("[ fault    ] %s: %d of %d kills landed inside its write in place\n", writer.c_str(), cut[writer], kKills);
  // Most kills must cut the write, or the disk no longer slows it and the test proves nothing.
  EXPECT_GE(cut[writer], kKills / 2) << writer;
  std::printf("[ fault    ] processes spared that named a killed run's id as their creator but were older: %d\n",
              sparedElders);
  std::printf("[ fault    ] slowest end of a killed run: %lld ms\n", slowestEnd);
  for (const auto& [text, count] : startQuestions) {
    std::printf("[ fault    ] the next run asked %d times before it could read the file: %s\n", count, text.c_str());
  }
}

TEST_F(Fault, KillsInsideTheLaunchersWriteInPlaceLeaveAWholeFileForTheNextRun) { KillInsideTheWriteInPlace(true); }

TEST_F(Fault, KillsInsideTheSettingsProgramsWriteInPlaceLeaveAWholeFileForTheNextRun) {
  KillInsideTheWriteInPlace(false);
}

// A settings file that is there but cannot be read (held with no sharing, a folder of its name,
// larger than the programs read) is never taken for an empty one. The launcher ends as usual and
// writes nothing; the settings program says which file and why, reads it again on "Wiederholen",
// goes on with an empty list on "Weiter", and "Übernehmen" then writes over the file only after
// a question whose default is "Nein" - or, once the file can be read, shows its themes ahead of
// the new one first.
TEST_F(Fault, ASettingsFileThatCannotBeReadIsSaidAndNeverReplacedUnread) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  WriteFile(box_.Path("Themen\\Neu.theme"), "[Theme]\r\nDisplayName=Neu\r\n");
  const std::string folder = File();
  HANDLE reader = INVALID_HANDLE_VALUE;
  auto letGo = [&] {
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    reader = INVALID_HANDLE_VALUE;
  };
  struct LetGoAtEnd {
    std::function<void()> letGo;
    ~LetGoAtEnd() { letGo(); }
  } letGoAtEnd{letGo};
  // The file as a tool may leave it: the settings, then zeros beyond the programs' cap (sparse).
  const long long kTooLarge = 260LL * 1024 * 1024;
  auto makeTooLarge = [&] {
    HANDLE file = CreateFileA(File().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = kTooLarge;
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  };
  auto head = [&] {
    if (GetFileAttributesA(File().c_str()) & FILE_ATTRIBUTE_DIRECTORY) return std::string("a folder");
    HANDLE file = CreateFileA(File().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string("unreadable");
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes(OldContent().size(), '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes + " (" + std::to_string(size.QuadPart) + " bytes)";
  };
  struct Case {
    std::string what;
    std::function<void()> setUp;
    std::string reason;
  };
  const Case cases[] = {
      {"held with no sharing",
       [&] { reader = CreateFileA(File().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); },
       "anderen Programm"},
      {"a folder", [&] { DeleteFileA(File().c_str()); CreateDirectoryA(folder.c_str(), nullptr); }, "Ordner"},
      {"larger than 256 MB", makeTooLarge, "256 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(OldContent());
    c.setUp();
    const std::string before = head();

    // The launcher: ends, says nothing, hands over no theme, writes nothing.
    {
      Process run(launcher_, Environment());
      EXPECT_EQ(run.Wait(30s), DWORD{0}) << "the launcher did not end";
      EXPECT_TRUE(WaitForMessageBox(run.Id(), 0ms) == nullptr);
      EXPECT_EQ(head(), before);
      EXPECT_FALSE(FileExists(Log())) << ReadFile(Log());
      EXPECT_FALSE(FileExists(File() + ".tmp"));
      PrintFaultRow("launcher, settings file unread: " + c.what, Lifetime(run), head() == before ? "kept" : "changed");
    }

    // The settings program at start-up.
    Process settings(settingsExe, {{"APPDATA", box_.Path("AppData")}});
    HWND box = WaitForMessageBox(settings.Id(), 60s);
    ASSERT_NE(box, nullptr) << "no message at start-up";
    const std::string message = MessageBoxText(box);
    EXPECT_NE(message.find("Die gespeicherten Einstellungen konnten nicht gelesen werden: " + File()), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    AnswerMessageBox(box, IDTRYAGAIN);
    box = WaitForMessageBox(settings.Id(), 60s);
    ASSERT_NE(box, nullptr) << "\"Wiederholen\" read nothing again";
    AnswerMessageBox(box, IDCONTINUE);
    HWND main = WaitForTitledWindow(settings.Id(), kTitle, 60s);
    ASSERT_NE(main, nullptr);
    HWND list = GetDlgItem(GetDlgItem(main, kIdBase + kFrame), kIdBase + kList);
    EXPECT_TRUE(ListViewRows(list).empty());
    PostClick(GetDlgItem(main, kIdBase + 1));  // "Hinzufügen"
    HWND dialog = WaitForTitledWindow(settings.Id(), "Theme(s) w\xE4hlen", 30s);
    ASSERT_NE(dialog, nullptr) << "no open-file dialog";
    OpenFileDialogChoose(dialog, box_.Path("Themen\\Neu.theme"));
    ASSERT_TRUE(WaitUntil([&] { return ListViewRows(list).size() == 1; }, 30s));
    HWND apply = GetDlgItem(main, kIdBase + kApply);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(apply) != FALSE; }, 30s));

    if (c.what == "held with no sharing") {
      // Let go meanwhile: the first click shows the stored themes ahead of the new one.
      letGo();
      PostClick(apply);
      box = WaitForMessageBox(settings.Id(), 60s);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(MessageBoxText(box).find("jetzt gelesen"), std::string::npos) << MessageBoxText(box);
      AnswerMessageBox(box, IDOK);
      EXPECT_EQ(ReadFile(File()), OldContent());
      EXPECT_EQ(ListViewRows(list).size(), 3U);
      PostClick(apply);
      EXPECT_EQ(settings.Wait(60s), DWORD{0});
      const std::string saved = ReadFile(File());
      for (const std::string& kept : {"Entry0 = " + box_.Path("Themen\\Rot.theme"), "Entry1 = " + NextTheme(),
                                      "Entry2 = " + box_.Path("Themen\\Neu.theme"),
                                      std::string("Entry1 = D:\\Bilder\\Berg.jpg*D:\\Bilder\\See.jpg*0")}) {
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
      }
      PrintFaultRow("Uebernehmen after a start with the file " + c.what + ", let go", 0, "merged");
    } else {
      // Still unreadable: asked first, "Nein" the default, and "Nein" keeps the file.
      PostClick(apply);
      box = WaitForMessageBox(settings.Id(), 60s);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(MessageBoxText(box).find("ersetzt werden?"), std::string::npos) << MessageBoxText(box);
      EXPECT_TRUE(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON) << "\"Nein\" is not the default";
      AnswerMessageBox(box, IDNO);
      EXPECT_EQ(head(), before);
      EXPECT_TRUE(IsWindow(main) && IsWindowVisible(main)) << "the window went away";
      PostMessageA(main, WM_CLOSE, 0, 0);
      box = WaitForMessageBox(settings.Id(), 60s);  // discard the change?
      if (box) AnswerMessageBox(box, IDYES);
      EXPECT_EQ(settings.Wait(60s), DWORD{0});
      EXPECT_EQ(head(), before);
      PrintFaultRow("Uebernehmen after a start with the file " + c.what, 0, head() == before ? "kept" : "changed");
    }
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(File().c_str());
  }
}

// A complete copy of a write in place, left beside a whole old file by a run that ended before
// the write began, is put in place by the next start of either program and then removed.
TEST_F(Fault, ACompleteCopyLeftBesideTheFileIsFinishedByTheNextStartOfEitherProgram) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  const std::string copied = OldContent() + "[Extra]\r\nKept=1\r\n";
  const std::string rotatedCopy = Rotated(copied);
  for (const std::string& program : {kLauncher, kSettingsProgram}) {
    SCOPED_TRACE(program);
    Prepare(OldContent());
    WriteFile(File() + ".tmp", SealedCopy(copied));
    if (program == kLauncher) {
      DeleteFileA(NextTheme().c_str());  // the run ends right after its write
      Process run(launcher_, Environment());
      EXPECT_EQ(run.Wait(30s), DWORD{0});
      EXPECT_EQ(ReadFile(File()), rotatedCopy);
    } else {
      Process settings(settingsExe, {{"APPDATA", box_.Path("AppData")}});
      HWND main = WaitForTitledWindow(settings.Id(), kTitle, 60s);
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(ReadFile(File()), copied);
      PostMessageA(main, WM_CLOSE, 0, 0);
      EXPECT_EQ(settings.Wait(60s), DWORD{0});
    }
    EXPECT_FALSE(FileExists(File() + ".tmp")) << "the copy stayed";
  }
}

// "Übernehmen" keeps what the user did not change: entries with characters that Windows-1252
// lacks (the file stays UTF-8), a stored interval that the combo box has no item for, and a
// link whose target does not exist yet (the target is made, the link stays).
TEST_F(Fault, UebernehmenKeepsWhatTheUserDidNotChange) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  const std::string folder = box_.Path("AppData\\Vistrel");
  const std::string target = box_.Path("AppData\\Vistrel\\Ziel.ini");
  const std::string unixFolder = testing::UnixPath(folder);
  ASSERT_FALSE(unixFolder.empty()) << "not under Wine";
  const std::string omega = "C:\\themes\\\xCE\xA9mega.theme";
  const std::string omegaWallpaper = "C:\\\xCE\xA9mega.jpg*0";
  struct Case {
    std::string what;
    std::function<void()> setUp;
    std::string readFrom;
    std::function<bool(const std::string&)> kept;
    std::function<void()> beforeClick = [] {};
  };
  const Case cases[] = {
      {"UTF-8 with omega in a theme path and a wallpaper",
       [&] {
         Prepare("\xEF\xBB\xBF[Themes]\r\nEntry0=" + box_.Path("Themen\\Rot.theme") + "\r\nEntry1=" + omega +
                 "\r\n[Wallpapers]\r\nEntry1=" + omegaWallpaper + "\r\n");
       },
       File(),
       [&](const std::string& after) {
         return after.starts_with("\xEF\xBB\xBF") && after.find("Entry1 = " + omega + "\r\n") != std::string::npos &&
                after.find("Entry1 = " + omegaWallpaper + "\r\n") != std::string::npos &&
                after.find('?') == std::string::npos;
       }},
      {"StepWide 14, which the combo box has no item for",
       [&] { Prepare("[Rotation]\r\nStepWide=14\r\n[Themes]\r\nEntry0=" + box_.Path("Themen\\Rot.theme") + "\r\n"); },
       File(), [](const std::string& after) { return after.find("StepWide = 14\r\n") != std::string::npos; }},
      // The file read at the start, then replaced by a link into a folder not synced yet.
      {"a symbolic link whose target does not exist yet",
       [&] { Prepare("[Themes]\r\nEntry0=" + box_.Path("Themen\\Rot.theme") + "\r\n"); }, target,
       [&](const std::string& after) {
         return after.find("[Themes]") != std::string::npos && FileId(File()) == FileId(target);
       },
       [&] {
         DeleteFileA(File().c_str());
         DeleteFileA(target.c_str());
         EXPECT_TRUE(testing::RunUnixCommand("ln -sf Ziel.ini '" + unixFolder + "/Vistrel.ini'"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    Process settings(settingsExe, {{"APPDATA", box_.Path("AppData")}});
    HWND main = WaitForTitledWindow(settings.Id(), kTitle, 120s);
    ASSERT_NE(main, nullptr);
    HWND apply = GetDlgItem(main, kIdBase + kApply);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(apply) != FALSE; }, 30s));
    c.beforeClick();
    const auto start = Clock::now();
    PostClick(apply);
    EXPECT_EQ(settings.Wait(30s), DWORD{0}) << "\xDC" "bernehmen asked or failed";
    const std::string after = FileExists(c.readFrom) ? ReadFile(c.readFrom) : "";
    const bool kept = c.kept(after);
    PrintFaultRow("Uebernehmen, " + c.what, MillisecondsSince(start), kept ? "saved, kept as it was" : "other");
    EXPECT_TRUE(kept) << after;
    DeleteFileA(File().c_str());
    DeleteFileA(target.c_str());
  }
}

// A theme path with a NUL before ".theme" and an executable of the name before it: the launcher
// treats it as a theme that cannot be handed over and hands nothing of it to the shell (the
// executable, a stand-in that logs its start, never runs). The rotation moves on past it to the
// theme after it, here (wrapping) the first.
TEST_F(Fault, APathWithANulReachesNoShell) {
  const std::string executable = box_.Path("Themen\\Q.exe");
  ASSERT_TRUE(CopyFileA((doubles::StandInDir() + "PersonalizationHostDouble.exe").c_str(), executable.c_str(), FALSE));
  std::string content = OldContent();
  const std::string next = "Entry1=" + NextTheme();
  content.replace(content.find(next), next.size(), "Entry1=" + executable + std::string(1, '\0') + ".theme");
  Prepare(content);
  Process run(launcher_, Environment());
  EXPECT_EQ(run.Wait(60s), DWORD{0});
  const bool nothingStarted = doubles::ReadLog(Log()).empty();
  const bool moved = ReadFile(File()).find("CurrentThemeNumber = 0") != std::string::npos;
  PrintFaultRow("theme path with a NUL before .theme", Lifetime(run),
                std::string(moved ? "new" : "other") + (nothingStarted ? ", nothing started" : ", something started"));
  EXPECT_TRUE(nothingStarted) << ::testing::PrintToString(doubles::ReadLog(Log()));
  EXPECT_TRUE(moved);
}

// A UTF-8 settings file whose wallpaper list holds € (in Windows-1252), Ω (not in it) and ü ß:
// the launcher changes only the position; the paths keep their bytes, Windows gets € as its
// Windows-1252 byte, and never a "?" path for Ω.
TEST_F(Fault, AUtf8SettingsFileKeepsItsBytesAndWindowsGetsNoQuestionMarks) {
  const std::string list = "C:\\Bilder\\\xE2\x82\xAC.jpg*C:\\\xCE\xA9mega.jpg*C:\\Gr\xC3\xBC\xC3\x9F" "e.jpg*";
  auto content = [&](int number, int position) {
    std::string text = "\xEF\xBB\xBF" + OldContent();
    text.replace(text.find("CurrentThemeNumber=0"), 20, "CurrentThemeNumber=" + std::to_string(number));
    const std::size_t entry = text.find("[Wallpapers]\r\n") + 14;
    return text.substr(0, entry) + "Entry1=" + list + std::to_string(position) + "\r\n";
  };
  WriteFile(NextTheme(), "[Theme]\r\n");
  struct Step { int position; std::string wallpaper; const char* shown; };
  const Step steps[] = {{1, "C:\\Bilder\\\x80.jpg", "C:\\Bilder\\<euro sign>.jpg"},
                        {2, "", "none (C:\\<omega>mega.jpg has no Windows-1252 name)"},
                        {3, "C:\\Gr\xFC\xDF" "e.jpg", "C:\\Gr<u umlaut><sharp s>e.jpg"}};
  for (const Step& step : steps) {
    Prepare(content(0, step.position - 1));
    ResetDesktopWallpaper();
    Process run(launcher_, Environment());
    EXPECT_EQ(run.Wait(60s), DWORD{0});
    doubles::EndStandIns(Log());
    const std::string after = ReadFile(File());
    // Everything but the rewritten lines keeps its bytes; the list keeps its paths.
    const std::string expectedList = "Entry1 = " + list + std::to_string(step.position) + "\r\n";
    const bool kept = after.starts_with("\xEF\xBB\xBF") && after.ends_with(expectedList);
    PrintFaultRow("UTF-8 settings file with euro sign and omega, position " + std::to_string(step.position - 1) +
                      " to " + std::to_string(step.position) + ", wallpaper set: " + step.shown,
                  Lifetime(run), kept ? "new, paths byte for byte" : "other");
    EXPECT_TRUE(kept) << after;
    EXPECT_EQ(DesktopWallpaper(), step.wallpaper);
    EXPECT_EQ(after.find('?'), std::string::npos);
  }
}

// "Übernehmen" at moments spread over a whole launcher run that plays a logon sound of 3 s and
// applies a theme: the list A, B (B with extra wallpapers) replaced by X, Y (Y with its own).
// The launcher works from what it writes to: a save before its rotation step makes it go on from
// the saved list (Y with Y's wallpaper), a save after it replaces the launcher's whole file; never
// B's wallpaper list under Y, never B's wallpaper after the saved list.
TEST_F(Fault, ASaveDuringTheLogonSoundIsWhatTheLauncherWorksFrom) {
  const std::string settingsExe = box_.CopyProgram(kSettingsProgram);
  WriteFile(box_.Path("Themen\\Anmeldung.wav"), SilentWav(3000));
  WriteFile(box_.Path("Themen\\Rot.theme"),
            "[Theme]\r\n[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current]\r\nDefaultValue=" +
                box_.Path("Themen\\Anmeldung.wav") + "\r\n");
  const std::string yellow = box_.Path("Themen\\Gelb.theme");
  std::string old = OldContent();
  old.replace(old.find("PlayStartSound=0"), 16, "PlayStartSound=1");
  // What the settings program has loaded and saves: X (missing, so that its own apply is quick)
  // and Y.
  const std::string loaded = "[WindowsStartUp]\r\nPlayStartSound=1\r\n[Rotation]\r\nStepWide=0\r\n"
                             "[LastChange]\r\nDay=1\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" +
                             box_.Path("Themen\\Gruen.theme") + "\r\nEntry1=" + yellow +
                             "\r\n[Wallpapers]\r\nEntry1=D:\\Bilder\\Y1.jpg*0\r\n";
  std::unique_ptr<Process> settings;
  HWND apply = nullptr;
  auto startSettings = [&] {
    Prepare(loaded);
    settings = std::make_unique<Process>(settingsExe, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    HWND main = WaitForTitledWindow(settings->Id(), kTitle, 20s);
    apply = main ? GetDlgItem(main, kIdBase + kApply) : nullptr;
    ASSERT_TRUE(apply && WaitUntil([&] { return IsWindowEnabled(apply) != FALSE; }, 10s));
  };
  startSettings();
  PostClick(apply);
  ASSERT_EQ(settings->Wait(30s), DWORD{0});
  const std::string saved = ReadFile(File());
  // The launcher's own files of a run on each content, its theme file missing so that it ends
  // right after its write.
  const std::string oldRotated = Rotated(old);
  DeleteFileA(yellow.c_str());
  const std::string savedRotated = Rotated(saved);
  const KnownContents known{{"old", old}, {"old rotated", oldRotated}, {"saved", saved}, {"saved rotated", savedRotated}};

  WriteFile(NextTheme(), "[Theme]\r\n");
  WriteFile(yellow, "[Theme]\r\n");
  std::map<std::string, int> outcomes;
  // Offsets from the launcher's start: within the sound (4 s with its rounding), around the
  // rotation step right after it, in the pauses of the apply, and after the run.
  for (int clickAt : {500, 3000, 4000, 4400, 7000, 11500}) {
    SCOPED_TRACE(clickAt);
    startSettings();
    WriteFile(File(), old);
    ResetDesktopWallpaper();
    Process run(launcher_, Environment());
    Sleep(static_cast<DWORD>(clickAt));
    PostClick(apply);
    EXPECT_EQ(settings->Wait(30s), DWORD{0}) << "\xDC" "bernehmen did not end the settings program";
    EXPECT_EQ(run.Wait(60s), DWORD{0}) << "the launcher did not end";
    doubles::EndStandIns(Log());
    const std::string held = SettingsFileHeld(File(), known);
    const std::string wallpaper = DesktopWallpaper();
    PrintFaultRow("saved " + std::to_string(clickAt) + " ms into a launcher run with a 3 s logon sound, wallpaper " +
                      (wallpaper.empty() ? "none" : wallpaper),
                  Lifetime(run), held);
    ++outcomes[held];
    EXPECT_TRUE(held == "saved" || held == "saved rotated")
        << held << (held.starts_with("other") ? "\n--- file:\n" + ReadFile(File()) + "\n--- saved:\n" + saved : "");
    // The launcher's choice and its file belong together: the saved list's next theme comes
    // with Y's wallpaper, the old list's with B's (its file then replaced by the later save).
    if (held == "saved rotated") {
      EXPECT_EQ(wallpaper, "D:\\Bilder\\Y1.jpg");
    } else if (held == "saved") {
      EXPECT_TRUE(wallpaper == "D:\\Bilder\\Berg.jpg" || wallpaper.empty()) << wallpaper;
    }
  }
  for (const auto& [held, count] : outcomes) std::printf("[ fault    ] during the sound, outcome %s: %d times\n", held.c_str(), count);
  EXPECT_GT(outcomes["saved rotated"], 0) << "no save came before the rotation step";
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
