// A DLL put beside the programs (a Downloads folder) under the name of a System32 DLL that they
// use is never loaded, neither when the launcher plays the logon sound (winmm) nor when the
// settings program starts and paints its window (uxtheme, through comctl32 too). Wine prefers its
// builtin DLLs to any file; a per-program override makes it take a native DLL first, as Windows
// does, so that one beside the program would be found. LoadByName shows that it would be.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "e2e/support/Gui.h"
#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const std::vector<std::string> kPlantedNames = {"winmm.dll", "uxtheme.dll"};

// Native before builtin for the planted names, for every program of that file name started
// from now on, until the end of the scope. (WINEDLLOVERRIDES in the environment of a process
// started from inside Wine is not looked at by Wine 8; the registry is.)
class ScopedNativeFirst {
 public:
  explicit ScopedNativeFirst(std::string exeName)
      : key_("Software\\Wine\\AppDefaults\\" + std::move(exeName) + "\\DllOverrides") {
    for (const std::string& name : kPlantedNames) {
      const std::string base = name.substr(0, name.find('.'));
      static const char kNativeFirst[] = "native,builtin";
      RegSetKeyValueA(HKEY_CURRENT_USER, key_.c_str(), base.c_str(), REG_SZ, kNativeFirst, sizeof kNativeFirst);
    }
  }
  ~ScopedNativeFirst() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }
  ScopedNativeFirst(const ScopedNativeFirst&) = delete;
  ScopedNativeFirst& operator=(const ScopedNativeFirst&) = delete;

 private:
  std::string key_;
};

// Full paths of the DLLs loaded in a process, lower case.
std::vector<std::string> LoadedModules(DWORD processId) {
  std::vector<std::string> paths;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return paths;
  MODULEENTRY32 module{};
  module.dwSize = sizeof module;
  for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
    std::string path = module.szExePath;
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    paths.push_back(path);
  }
  CloseHandle(snapshot);
  return paths;
}

class PlantedDll : public ::testing::Test {
 protected:
  PlantedDll() : box_("planted") {
    for (const std::string& name : kPlantedNames) {
      CopyFileA((TestBinDir() + "planted.dll").c_str(), box_.Path(name).c_str(), FALSE);
    }
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
    environment_["VISTREL_PLANTED_MARKER"] = Marker();
    environment_["APPDATA"] = box_.Path("AppData");
  }

  std::string Marker() const { return box_.Path("loaded.txt"); }
  // What the planted DLLs wrote: one line per load ("" when none was loaded).
  std::string Loads() const { return ReadFile(Marker()); }

  Sandbox box_;
  std::map<std::string, std::string> environment_;
};

TEST_F(PlantedDll, ALoadByBareNameFindsItBesideTheProgramUnlessTheSearchIsRestricted) {
  ASSERT_TRUE(CopyFileA((TestBinDir() + "LoadByName.exe").c_str(), box_.Path("LoadByName.exe").c_str(), FALSE));
  ScopedNativeFirst nativeFirst("LoadByName.exe");
  {
    Process process(box_.Path("LoadByName.exe"), environment_, "", "winmm.dll uxtheme.dll");
    ASSERT_EQ(process.Wait(20s), DWORD{0});
    const std::string loads = Loads();
    for (const std::string& name : kPlantedNames) {
      EXPECT_NE(loads.find(box_.Path(name) + " "), std::string::npos) << name << " not loaded:\n" << loads;
    }
  }
  // The same loads after the restriction the programs make: System32's DLLs, none planted.
  DeleteFileA(Marker().c_str());
  Process process(box_.Path("LoadByName.exe"), environment_, "", "--restricted winmm.dll uxtheme.dll");
  ASSERT_EQ(process.Wait(20s), DWORD{0});
  EXPECT_EQ(Loads(), "");
}

TEST_F(PlantedDll, TheLauncherPlaysTheLogonSoundThroughSystem32) {
  const std::string exe = box_.CopyProgram("Vistrel_Launch.exe");
  WriteFile(box_.Path("Anmeldung.wav"), SilentWav(1500));
  WriteFile(box_.Path("Klang.theme"),
            "[Theme]\r\n[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current]\r\nDefaultValue=" +
                box_.Path("Anmeldung.wav") + "\r\n");
  // Not due (changed today, every 7 days): the run only plays the current theme's sound.
  SYSTEMTIME today;
  GetLocalTime(&today);
  WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"),
            "[WindowsStartUp]\r\nPlayStartSound = 1\r\n[Rotation]\r\nStepWide = 7\r\n[LastChange]\r\nDay = " +
                std::to_string(today.wDay) + "\r\nCurrentThemeNumber = 0\r\n[Themes]\r\nEntry0 = " +
                box_.Path("Klang.theme") + "\r\nEntry1 = B.theme\r\n[Wallpapers]\r\n");
  ScopedWindowsVersion windows10("Vistrel_Launch.exe", "win10");
  ScopedNativeFirst nativeFirst("Vistrel_Launch.exe");
  const auto start = std::chrono::steady_clock::now();
  Process process(exe, environment_);
  const std::optional<DWORD> exitCode = process.Wait(20s);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Loads(), "");
  ASSERT_EQ(exitCode, DWORD{0});
  // 1500 ms of sound are waited for as 2000 ms: winmm from System32 did open and measure it.
  EXPECT_GE(took, 2000ms) << "the sound was not played";
}

TEST_F(PlantedDll, TheSettingsProgramOpensAndClosesWithoutIt) {
  const std::string exe = box_.CopyProgram("Vistrel.exe");
  ScopedWindowsVersion windows10("Vistrel.exe", "win10");
  ScopedNativeFirst nativeFirst("Vistrel.exe");
  Process process(exe, environment_);
  HWND main = WaitForTitledWindow(process.Id(), "Vistrel v1.6", 20s);
  ASSERT_NE(main, nullptr) << Loads();
  // Painted at least once: the preview button asks for visual styles while drawing.
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // comctl32 is loaded at run time now; still the version 6 of the side-by-side store.
  const std::vector<std::string> modules = LoadedModules(process.Id());
  const auto controls = std::find_if(modules.begin(), modules.end(),
                                     [](const std::string& path) { return path.ends_with("\\comctl32.dll"); });
  ASSERT_NE(controls, modules.end());
  EXPECT_NE(controls->find("\\winsxs\\"), std::string::npos) << *controls;
  PostMessageA(main, WM_CLOSE, 0, 0);
  const std::optional<DWORD> exitCode = process.Wait(20s);
  EXPECT_EQ(Loads(), "");
  EXPECT_EQ(exitCode, DWORD{0});
}

}  // namespace
}  // namespace vistrel::e2e
