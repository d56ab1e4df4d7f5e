// The per-user installer and its uninstaller, run silently as a release would be.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>

#include "common/Cp1252Text.h"
#include "common/Version.h"
#include "e2e/support/Gui.h"
#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vistrel";

std::string RegistryText(const char* name) {
  char value[1024] = "";
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != 0) {
    return "<missing>";
  }
  return value;
}

std::string LinkTarget(const std::string& link) {
  std::string target;
  CoInitialize(nullptr);
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::wstring wide(link.begin(), link.end());
      char path[MAX_PATH] = "";
      if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ)) &&
          SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
        target = path;
      }
      file->Release();
    }
    shellLink->Release();
  }
  CoUninitialize();
  return target;
}

DWORD RegistryNumber(const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != 0) return 0;
  return value;
}

bool WaitUntilGone(const std::string& path, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (FileExists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(100);
  }
  return true;
}

// The first line of each file in `folder` up to its version, which the release takes from the
// list of pinned libraries: the name of a library.
std::vector<std::string> LicenseNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string text = ReadFile(folder + found.cFileName);
    std::string first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    names.push_back(first.substr(0, first.find(" @")));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

TEST(Installer, SilentInstallAndUninstallLeaveNothingThatRunsAtSignIn) {
  const std::string installDir = ShellFolder(CSIDL_LOCAL_APPDATA) + "Programs\\Vistrel\\";
  const std::string startMenuLink = ShellFolder(CSIDL_PROGRAMS) + "Vistrel.lnk";
  const std::string autostartLink = AutostartLink();
  const std::string settingsDir = ShellFolder(CSIDL_APPDATA) + "Vistrel\\";
  const std::string setup = DistDir() + "Vistrel-" VISTREL_VERSION_TEXT "-Setup.exe";
  ASSERT_TRUE(FileExists(setup)) << setup;

  // Declared DPI-aware in its manifest: Windows draws it sharp at 150 % instead of stretching it.
  EXPECT_NE(ReadFile(setup).find("WindowsSettings\">true</dpiAware>"), std::string::npos);

  Process install(setup, {}, "", "/S");
  ASSERT_TRUE(install.Started());
  ASSERT_EQ(install.Wait(60s), DWORD{0});

  for (const char* file :
       {"Vistrel.exe", "Vistrel_Launch.exe", "LICENSE.txt", "LIESMICH.txt", "THIRD-PARTY-NOTICES.txt",
        "Deinstallieren.exe"}) {
    EXPECT_TRUE(FileExists(installDir + file)) << file;
  }
  // Beside the programs, the licence text of every library linked into them: each file of
  // packaging\licenses names its library in its first line.
  const std::string notices = ReadFile(installDir + "THIRD-PARTY-NOTICES.txt");
  EXPECT_EQ(notices.substr(0, 3), "\xEF\xBB\xBF") << "not marked as UTF-8";
  const std::vector<std::string> libraries = LicenseNames(SourceDir() + "packaging\\licenses\\");
  EXPECT_FALSE(libraries.empty());
  for (const std::string& library : libraries) {
    EXPECT_NE(notices.find("\n" + library + " "), std::string::npos) << library;
  }
  // The programs' own licence, whose text MIT asks for in every copy, named in the read-me.
  std::string license = ReadFile(SourceDir() + "LICENSE");
  for (std::size_t at = 0; (at = license.find('\n', at)) != std::string::npos; at += 2) license.insert(at, "\r");
  EXPECT_EQ(ReadFile(installDir + "LICENSE.txt"), license);
  EXPECT_NE(ReadFile(installDir + "LIESMICH.txt").find("LICENSE.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(installDir + "Vistrel.exe"), ReadFile(ProgramDir() + "Vistrel.exe"));
  EXPECT_EQ(ReadFile(installDir + "Vistrel_Launch.exe"), ReadFile(ProgramDir() + "Vistrel_Launch.exe"));
  EXPECT_EQ(RegistryText("DisplayName"), "Vistrel");
  EXPECT_EQ(RegistryText("DisplayVersion"), VISTREL_VERSION_TEXT);
  EXPECT_EQ(RegistryText("UninstallString"), "\"" + installDir + "Deinstallieren.exe\"");
  // The list of installed programs shows the size (in KiB) of what was installed.
  const std::size_t installed = ReadFile(installDir + "Vistrel.exe").size() +
                                ReadFile(installDir + "Vistrel_Launch.exe").size() +
                                ReadFile(installDir + "Deinstallieren.exe").size();
  EXPECT_GE(RegistryNumber("EstimatedSize"), installed / 1024);
  EXPECT_LE(RegistryNumber("EstimatedSize"), installed / 1024 + 1024);

  // The Start-menu entry starts the installed settings program; "Übernehmen" there stores the
  // theme list and puts the installed launcher into the Startup folder.
  ScopedAutostartLink noLink;
  CreateDirectoryA(settingsDir.c_str(), nullptr);
  WriteFile(settingsDir + "Vistrel.ini", "[Themes]\r\nEntry0 = C:\\T\\a.theme\r\n");
  const std::string target = LinkTarget(startMenuLink);
  EXPECT_EQ(LowerCaseCp1252(target), LowerCaseCp1252(installDir + "Vistrel.exe"));
  {
    Process program(target);
    HWND main = WaitForWindow(
        program.Id(), [](HWND w) { return WindowText(w) == "Vistrel v" VISTREL_VERSION_TEXT; }, 20s);
    ASSERT_NE(main, nullptr);
    HWND apply = GetDlgItem(main, 106);  // control 6, "Übernehmen", enabled once row 0 is selected
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!IsWindowEnabled(apply) && std::chrono::steady_clock::now() < deadline) Sleep(20);
    PostMessageA(apply, BM_CLICK, 0, 0);
    EXPECT_EQ(program.Wait(30s), DWORD{0});
  }
  EXPECT_EQ(LowerCaseCp1252(LinkTarget(autostartLink)), LowerCaseCp1252(installDir + "Vistrel_Launch.exe"));
  const std::string settings = ReadFile(settingsDir + "Vistrel.ini");
  EXPECT_NE(settings.find("Entry0 = C:\\T\\a.theme\r\n"), std::string::npos) << settings;

  Process uninstall(installDir + "Deinstallieren.exe", {}, "", "/S");
  ASSERT_TRUE(uninstall.Started());
  uninstall.Wait(30s);
  // The uninstaller runs on from a copy of itself: wait for the folder to go.
  EXPECT_TRUE(WaitUntilGone(installDir, 30s)) << "the program folder stayed";
  EXPECT_FALSE(FileExists(startMenuLink));
  EXPECT_FALSE(FileExists(autostartLink)) << "the launcher would still run at sign-in";
  EXPECT_EQ(RegistryText("DisplayName"), "<missing>");
  // A silent uninstall does not take the user's theme list with it.
  EXPECT_EQ(ReadFile(settingsDir + "Vistrel.ini"), settings);

  DeleteFileA((settingsDir + "Vistrel.ini").c_str());
  RemoveDirectoryA(settingsDir.c_str());
}

const char* const kPrograms[] = {"Vistrel.exe", "Vistrel_Launch.exe"};

// An installation to update or remove while one of its programs runs.
class InstallerWithRunningProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    Process install(setup_, {}, "", "/S");
    ASSERT_TRUE(install.Started());
    ASSERT_EQ(install.Wait(60s), DWORD{0});
    // Marks of an older version, which a refused update must leave as they are.
    WriteFile(installDir_ + "LIESMICH.txt", "alte Version");
    RegSetKeyValueA(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion", REG_SZ, "0.9", 4);
  }

  void TearDown() override {
    running_.reset();
    Process uninstall(installDir_ + "Deinstallieren.exe", {}, "", "/S");
    uninstall.Wait(30s);
    WaitUntilGone(installDir_, 30s);
  }

  // Starts the installed program and keeps it running: the settings program shows its
  // window; the launcher plays a long logon sound of its theme and waits for its end.
  void Run(const std::string& program) {
    std::map<std::string, std::string> environment = {{"APPDATA", box_.Path("AppData")}};
    if (program == "Vistrel_Launch.exe") {
      WriteFile(box_.Path("Klang.wav"), SilentWav(300000));
      WriteFile(box_.Path("Klang.theme"),
                "[Theme]\r\n[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current]\r\nDefaultValue=" +
                    box_.Path("Klang.wav") + "\r\n");
      SYSTEMTIME today;
      GetLocalTime(&today);
      WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"),
                "[WindowsStartUp]\r\nPlayStartSound = 1\r\n[Rotation]\r\nStepWide = 7\r\n[LastChange]\r\nDay = " +
                    std::to_string(today.wDay) + "\r\nCurrentThemeNumber = 0\r\n[Themes]\r\nEntry0 = " +
                    box_.Path("Klang.theme") + "\r\n");
      version_ = std::make_unique<ScopedWindowsVersion>(program, "win10");
    }
    running_ = std::make_unique<Process>(installDir_ + program, environment);
    ASSERT_TRUE(running_->Started());
    if (program == "Vistrel.exe") {
      ASSERT_NE(WaitForWindow(running_->Id(), [](HWND w) { return WindowText(w) == "Vistrel v" VISTREL_VERSION_TEXT; }, 20s),
                nullptr);
    }
  }

  // The installation as SetUp left it (or as a refused update or removal must leave it).
  void ExpectOldInstallationWhole(const std::string& program) {
    SCOPED_TRACE(program);
    EXPECT_EQ(ReadFile(installDir_ + "LIESMICH.txt"), "alte Version");
    EXPECT_EQ(RegistryText("DisplayVersion"), "0.9");
    for (const char* file : kPrograms) {
      EXPECT_EQ(ReadFile(installDir_ + file), ReadFile(ProgramDir() + file)) << file;
    }
    EXPECT_TRUE(FileExists(installDir_ + "Deinstallieren.exe"));
    ASSERT_TRUE(running_);
    EXPECT_FALSE(running_->Wait(0ms)) << program << " ended before the installer looked: nothing was tested";
  }

  // The wizard of an interactive installer or uninstaller, and its "Weiter"/"Installieren"/
  // "Deinstallieren" button clicked once enabled.
  static void ClickNext(const Process& wizardProcess) {
    HWND wizard = WaitForWindow(
        wizardProcess.Id(), [](HWND w) { return ClassName(w) == "#32770" && GetDlgItem(w, 3) != nullptr; }, 30s);
    ASSERT_NE(wizard, nullptr);
    HWND next = GetDlgItem(wizard, 1);
    ASSERT_TRUE(WaitUntil([next] { return IsWindowEnabled(next) != FALSE; }, 30s));
    PostClick(next);
  }

  static HWND WaitForBoxSaying(const Process& process, const std::string& part) {
    return WaitForWindow(
        process.Id(),
        [&part](HWND w) { return ClassName(w) == "#32770" && MessageBoxText(w).find(part) != std::string::npos; },
        60s);
  }

  Sandbox box_{"installer-running"};
  const std::string installDir_ = ShellFolder(CSIDL_LOCAL_APPDATA) + "Programs\\Vistrel\\";
  const std::string setup_ = DistDir() + "Vistrel-" VISTREL_VERSION_TEXT "-Setup.exe";
  std::unique_ptr<ScopedWindowsVersion> version_;
  std::unique_ptr<Process> running_;
};

TEST_F(InstallerWithRunningProgram, UpdateIsRefusedWithTheOldInstallationWhole) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Run(program);
    // Silent: a failure the caller can see, nothing replaced.
    Process silent(setup_, {}, "", "/S");
    EXPECT_EQ(silent.Wait(60s), DWORD{3});
    ExpectOldInstallationWhole(program);

    // Interactive: the program is named, and "Abbrechen" leaves everything as it was.
    Process interactive(setup_);
    ClickNext(interactive);
    HWND box = WaitForBoxSaying(interactive, "l\xE4uft");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box),
              std::string("Vistrel kann nicht aktualisiert werden, solange ") + program +
                  " l\xE4uft.\r\n\r\nBitte schlie\xDF" "en Sie " + program +
                  " und w\xE4hlen Sie dann \x84Wiederholen\x93. Mit \x84" "Abbrechen\x93 endet die Installation, "
                  "und die installierte Version bleibt unver\xE4ndert.");
    ASSERT_NE(GetDlgItem(box, IDRETRY), nullptr);
    AnswerMessageBox(box, IDCANCEL);
    EXPECT_EQ(interactive.Wait(30s), DWORD{3});
    ExpectOldInstallationWhole(program);
    running_.reset();
    version_.reset();
  }

  // Closed after the message, "Wiederholen" updates.
  Run("Vistrel.exe");
  Process interactive(setup_);
  ClickNext(interactive);
  HWND box = WaitForBoxSaying(interactive, "l\xE4uft");
  ASSERT_NE(box, nullptr);
  running_->Kill();
  running_->Wait(10s);
  AnswerMessageBox(box, IDRETRY);
  EXPECT_TRUE(WaitUntil([this] { return RegistryText("DisplayVersion") == VISTREL_VERSION_TEXT; }, 60s));
  EXPECT_NE(ReadFile(installDir_ + "LIESMICH.txt"), "alte Version");
  interactive.Kill();
}

TEST_F(InstallerWithRunningProgram, RemovalIsRefusedWithEntryAndFilesKept) {
  const std::string uninstaller = installDir_ + "Deinstallieren.exe";
  // Run in place ("_?="), so that its exit code is the removal's.
  const std::string inPlace = "_?=" + installDir_.substr(0, installDir_.size() - 1);
  ScopedAutostartLink link(true);
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Run(program);
    Process silent(uninstaller, {}, "", "/S " + inPlace);
    EXPECT_EQ(silent.Wait(60s), DWORD{3});
    ExpectOldInstallationWhole(program);
    EXPECT_EQ(RegistryText("DisplayName"), "Vistrel") << "the entry went while the programs stayed";
    EXPECT_TRUE(FileExists(AutostartLink())) << "the rotation stopped, the program stayed";

    Process interactive(uninstaller, {}, "", inPlace);
    ClickNext(interactive);
    HWND box = WaitForBoxSaying(interactive, "l\xE4uft");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box),
              std::string("Vistrel kann nicht entfernt werden, solange ") + program +
                  " l\xE4uft.\r\n\r\nBitte schlie\xDF" "en Sie " + program +
                  " und w\xE4hlen Sie dann \x84Wiederholen\x93. Mit \x84" "Abbrechen\x93 endet die Deinstallation, "
                  "und Vistrel bleibt installiert.");
    AnswerMessageBox(box, IDCANCEL);
    EXPECT_EQ(interactive.Wait(30s), DWORD{3});
    ExpectOldInstallationWhole(program);
    EXPECT_EQ(RegistryText("DisplayName"), "Vistrel");
    running_.reset();
    version_.reset();
  }

  // Closed after the message, "Wiederholen" removes it; the question about the settings
  // offers "Nein" first.
  const std::string settingsDir = ShellFolder(CSIDL_APPDATA) + "Vistrel\\";
  CreateDirectoryA(settingsDir.c_str(), nullptr);
  WriteFile(settingsDir + "Vistrel.ini", "[Themes]\r\n");
  Run("Vistrel_Launch.exe");
  Process interactive(uninstaller, {}, "", inPlace);
  ClickNext(interactive);
  HWND box = WaitForBoxSaying(interactive, "l\xE4uft");
  ASSERT_NE(box, nullptr);
  running_->Kill();
  running_->Wait(10s);
  AnswerMessageBox(box, IDRETRY);
  HWND question = WaitForBoxSaying(interactive, "Einstellungen");
  ASSERT_NE(question, nullptr);
  const auto defaultButton = [question](int id) {
    return (GetWindowLongW(GetDlgItem(question, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  EXPECT_TRUE(defaultButton(IDNO));
  EXPECT_FALSE(defaultButton(IDYES));
  AnswerMessageBox(question, IDNO);
  EXPECT_TRUE(WaitUntil([this] { return RegistryText("DisplayName") == "<missing>"; }, 60s));
  for (const char* file : kPrograms) EXPECT_FALSE(FileExists(installDir_ + file)) << file;
  EXPECT_FALSE(FileExists(AutostartLink()));
  EXPECT_EQ(ReadFile(settingsDir + "Vistrel.ini"), "[Themes]\r\n");
  interactive.Kill();
  DeleteFileA((settingsDir + "Vistrel.ini").c_str());
  RemoveDirectoryA(settingsDir.c_str());
}

}  // namespace
}  // namespace vistrel::e2e
