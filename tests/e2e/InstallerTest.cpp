// The per-user installer and its uninstaller, run silently as a release would be.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "common/AnsiText.h"
#include "common/Version.h"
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

bool WaitUntilGone(const std::string& path, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (FileExists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(100);
  }
  return true;
}

// The first line of each file in `folder`: the name of a library.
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
    names.push_back(first);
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
       {"Vistrel.exe", "Vistrel_Launch.exe", "LIESMICH.txt", "THIRD-PARTY-NOTICES.txt", "Deinstallieren.exe"}) {
    EXPECT_TRUE(FileExists(installDir + file)) << file;
  }
  // Beside the programs, the licence text of every library linked into them: each file of
  // packaging\licenses names its library in its first line.
  const std::string notices = ReadFile(installDir + "THIRD-PARTY-NOTICES.txt");
  EXPECT_EQ(notices.substr(0, 3), "\xEF\xBB\xBF") << "not marked as UTF-8";
  const std::vector<std::string> libraries = LicenseNames(SourceDir() + "packaging\\licenses\\");
  EXPECT_FALSE(libraries.empty());
  for (const std::string& library : libraries) {
    EXPECT_NE(notices.find(library + "\r\n"), std::string::npos) << library;
  }
  EXPECT_EQ(ReadFile(installDir + "Vistrel.exe"), ReadFile(ProgramDir() + "Vistrel.exe"));
  EXPECT_EQ(ReadFile(installDir + "Vistrel_Launch.exe"), ReadFile(ProgramDir() + "Vistrel_Launch.exe"));
  EXPECT_EQ(RegistryText("DisplayName"), "Vistrel");
  EXPECT_EQ(RegistryText("DisplayVersion"), VISTREL_VERSION_TEXT);
  EXPECT_EQ(RegistryText("UninstallString"), "\"" + installDir + "Deinstallieren.exe\"");

  // The Start-menu entry starts the installed settings program; "Übernehmen" there stores the
  // theme list and puts the installed launcher into the Startup folder.
  ScopedAutostartLink noLink;
  CreateDirectoryA(settingsDir.c_str(), nullptr);
  WriteFile(settingsDir + "Vistrel.ini", "[Themes]\r\nEntry0 = C:\\T\\a.theme\r\n");
  const std::string target = LinkTarget(startMenuLink);
  EXPECT_EQ(LowerCaseAnsi(target), LowerCaseAnsi(installDir + "Vistrel.exe"));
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
  EXPECT_EQ(LowerCaseAnsi(LinkTarget(autostartLink)), LowerCaseAnsi(installDir + "Vistrel_Launch.exe"));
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

}  // namespace
}  // namespace vistrel::e2e
