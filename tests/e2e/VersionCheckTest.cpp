// Both programs refuse to run below Windows XP with one message box, and show none from XP on.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/support/Wine.h"

namespace vistrel::e2e {
namespace {

const char* const kPrograms[] = {"Vistrel.exe", "Vistrel_Launch.exe"};

// Each program gets its own sandbox, settings folder and version override, so a file written by
// one pass cannot show up in the other's listing.
TEST(VersionCheck, BelowXpBothProgramsShowTheMessageAndTouchNoFile) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Sandbox box("win2k");
    const std::string exe = box.CopyProgram(program);
    CreateDirectoryA(box.Path("AppData").c_str(), nullptr);
    ScopedWindowsVersion windows2000(program, "win2k");
    Process process(exe, {{"APPDATA", box.Path("AppData")}});
    ASSERT_TRUE(process.Started());

    // Waits up to 15 seconds for a message box of this process; a null result means none appeared
    // in that time.
    HWND message = WaitForMessageBox(process.Id(), 15s);
    ASSERT_NE(message, nullptr) << "no message box appeared";
    EXPECT_EQ(WindowText(message), "Info");
    EXPECT_EQ(MessageBoxText(message), "Windows XP oder h\xF6her wird ben\xF6tigt!");
    EXPECT_EQ(GetWindow(message, GW_OWNER), nullptr) << "the message box has an owner";
    EXPECT_NE(GetDlgItem(message, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(message, IDCANCEL), nullptr);
    EXPECT_EQ(GetDlgItem(message, IDYES), nullptr);
    // An icon is shown (which one cannot be read across processes under Wine).
    HWND icon = GetDlgItem(message, 0x0440);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);

    // Posting IDOK dismisses the box as a click would; the program must then exit with code 0
    // within 10 seconds.
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.Wait(10s), DWORD{0});
    std::vector<std::string> files = box.List();
    // Sorting makes the comparison independent of the order the sandbox lists its entries.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"AppData", program})) << "a file was written beside the program";
    EXPECT_TRUE(box.List("AppData").empty()) << "the settings folder was touched";
  }
}

TEST(VersionCheck, FromXpOnNoMessageAppears) {
  // "" is the prefix default, Windows 7 workstation.
  for (const char* version : {"winxp", "", "win10"}) {
    // An empty string would give an empty trace label, so that pass is labelled "win7".
    SCOPED_TRACE(*version ? version : "win7");
    Sandbox box("noinfo");
    const std::string launcher = box.CopyProgram("Vistrel_Launch.exe");
    const std::string settings = box.CopyProgram("Vistrel.exe");
    CreateDirectoryA(box.Path("AppData").c_str(), nullptr);
    ScopedWindowsVersion launcherVersion("Vistrel_Launch.exe", version);
    ScopedWindowsVersion settingsVersion("Vistrel.exe", version);

    Process run(launcher, {{"APPDATA", box.Path("AppData")}});
    EXPECT_EQ(run.Wait(15s), DWORD{0});

    Process program(settings, {{"APPDATA", box.Path("AppData")}});
    // "#32770" is the dialog class that message boxes use, so this waits for the first window that
    // is not one, which is the main window.
    HWND main = WaitForWindow(
        program.Id(), [](HWND w) { return ClassName(w) != "#32770"; }, 15s);
    ASSERT_NE(main, nullptr) << "the settings program showed no window";
    EXPECT_EQ(WindowText(main), "Vistrel v1.6");
    // Any visible top-level window of the dialog class fails the test, not only the first one
    // found.
    for (HWND window : TopLevelWindows(program.Id())) {
      EXPECT_FALSE(IsWindowVisible(window) && ClassName(window) == "#32770")
          << "a message box appeared: " << WindowText(window);
    }
    // Closing the main window must end the program with code 0 within 10 seconds.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10s), DWORD{0});
  }
}

}  // namespace
}  // namespace vistrel::e2e
