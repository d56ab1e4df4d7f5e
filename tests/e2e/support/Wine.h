#pragma once
// Helpers for end-to-end tests that run the real programs inside the test prefix: a private
// folder per test, the Windows version that Wine reports to one program, starting a program
// with its own environment, and finding its windows.
#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The system code page of this run, which the programs it starts inherit: 1252, or what
// VISTREL_TEST_CODE_PAGE says when the run has a Russian (1251) or Japanese (932) locale. The
// helpers here hand their Windows-1252 texts to Windows in UTF-16, so that they mean the same
// on every code page.
unsigned CodePageOfTheRun();

// Folder of the freshly built Vistrel.exe and Vistrel_Launch.exe (trailing backslash).
std::string ProgramDir();
// Folder of the test executables and the stand-ins built beside them (trailing backslash).
std::string TestBinDir();
// The source tree, for fixture files (trailing backslash).
std::string SourceDir();
// The packed release files: zip and installer (trailing backslash).
std::string DistDir();
// A shell folder of the prefix's user (CSIDL_STARTUP, CSIDL_APPDATA, ...), trailing backslash.
std::string ShellFolder(int csidl);

// A fresh, empty folder for one test, removed with everything in it at the end.
class Sandbox {
 public:
  // Inside `parent` (a folder with trailing backslash), or the temporary folder when empty.
  explicit Sandbox(const std::string& name, const std::string& parent = "");
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Dir() const { return dir_; }  // trailing backslash
  std::string Path(const std::string& relative) const { return dir_ + relative; }
  // Copies a program from ProgramDir() into the sandbox and returns its full path.
  std::string CopyProgram(const std::string& exeName) const;
  // Names of the files and folders directly inside `relative` ("" = the sandbox itself).
  std::vector<std::string> List(const std::string& relative = "") const;

 private:
  std::string dir_;
};

// Makes Wine report the given Windows version ("win2k", "winxp", "vista", "win10", ...) to
// every program of that file name started from now on; the empty text restores the prefix
// default (Windows 7 workstation). Restored at the end of the scope.
class ScopedWindowsVersion {
 public:
  ScopedWindowsVersion(std::string exeName, const std::string& version);
  ~ScopedWindowsVersion();
  ScopedWindowsVersion(const ScopedWindowsVersion&) = delete;
  ScopedWindowsVersion& operator=(const ScopedWindowsVersion&) = delete;

 private:
  std::string exeName_;
};

// Until the end of the scope this thread sees other programs' windows in pixels of the screen,
// as they are, and not converted to 96 DPI.
class ScopedScreenPixels {
 public:
  ScopedScreenPixels();
  ~ScopedScreenPixels();
  ScopedScreenPixels(const ScopedScreenPixels&) = delete;
  ScopedScreenPixels& operator=(const ScopedScreenPixels&) = delete;

 private:
  void* previousAwareness_ = nullptr;
};

// The display scale that programs started from now on find (LogPixels, 96 at 100 %), until the
// end of the scope, seen in pixels of the screen.
class ScopedDisplayScale {
 public:
  explicit ScopedDisplayScale(int dpi);
  ~ScopedDisplayScale();
  ScopedDisplayScale(const ScopedDisplayScale&) = delete;
  ScopedDisplayScale& operator=(const ScopedDisplayScale&) = delete;

 private:
  ScopedScreenPixels pixels_;
};

// The size of the screen (a mode the display offers: under the null driver 640 x 480,
// 800 x 600 or 1024 x 768) for every program, until the end of the scope, when 1024 x 768
// comes back. The work area is the whole screen there.
class ScopedScreenSize {
 public:
  ScopedScreenSize(int width, int height);
  ~ScopedScreenSize();
  ScopedScreenSize(const ScopedScreenSize&) = delete;
  ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;
  bool Changed() const { return changed_; }

 private:
  bool changed_ = false;
};

// A started program. The destructor kills it if it still runs.
class Process {
 public:
  // Starts `exe` with the test's environment, changed by `environment` (an empty value
  // removes the variable), in `workingDir` (empty: the exe's folder).
  // `arguments` follow the quoted program path on the command line.
  Process(const std::string& exe, const std::map<std::string, std::string>& environment = {},
          const std::string& workingDir = "", const std::string& arguments = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  // The exit code, or nothing when the program still runs after `timeout`.
  std::optional<DWORD> Wait(Milliseconds timeout);
  // Ends the program and waits until Wine has ended it; false when it still runs after a minute
  // (a process inside a slow write can take long to go).
  bool Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// Top-level windows of one process, in Z order.
std::vector<HWND> TopLevelWindows(DWORD processId);
// Polls every 20 ms until a top-level window of the process passes `accept` and is visible.
HWND WaitForWindow(DWORD processId, const std::function<bool(HWND)>& accept, Milliseconds timeout);
// A message box (#32770) of the process.
HWND WaitForMessageBox(DWORD processId, Milliseconds timeout);
// The text of a message box (its static control 65535).
std::string MessageBoxText(HWND box);

// File helpers.
bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The launcher's autostart link in the Startup folder of the prefix's user.
std::string AutostartLink();

// No autostart link before and after a scope (a link left behind would start the launcher at
// each later Wine session); with `present`, an empty file of that name meanwhile, which the
// settings program counts as the link.
class ScopedAutostartLink {
 public:
  explicit ScopedAutostartLink(bool present = false);
  ~ScopedAutostartLink();
  ScopedAutostartLink(const ScopedAutostartLink&) = delete;
  ScopedAutostartLink& operator=(const ScopedAutostartLink&) = delete;
};

// The wallpaper that Windows was last told to use, as the registry keeps it, and its reset.
std::string DesktopWallpaper();
void ResetDesktopWallpaper();

// A WAV file of silence, `milliseconds` long (8 kHz, 8-bit mono).
std::string SilentWav(int milliseconds);

}  // namespace vistrel::e2e
