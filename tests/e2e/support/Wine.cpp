/*
 * Carries out the e2e helpers with Win32 calls run under Wine. Every 8-bit text goes to Windows as
 * UTF-16 through Wide, and names come back through ComparableCp1252FromWide. Sandbox names a
 * folder per test and process, clears any leftover before creating it, and removes it again in its
 * destructor, falling back to a Linux command for what Wine cannot delete. Each Scoped class
 * writes a registry value or a display or DPI setting when built and deletes or resets it when
 * destroyed. Process builds its own environment block and command line, and the window helpers
 * poll EnumWindows by process id.
 */
#include "e2e/support/Wine.h"

#include <shlobj.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "common/Cp1252Wide_win.h"
#include "tests/support/UnixCommand.h"

namespace vistrel::e2e {
namespace {

// An empty path stays empty, so an unset variable yields "" rather than "\"; "C:\bin" becomes
// "C:\bin\", and a path already ending in a backslash comes back unchanged.
std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A test's texts are Windows-1252, and the test may run on another code page: every path goes to
// Windows as UTF-16.
std::wstring Wide(const std::string& text) { return WideFromCp1252(text); }

// Expects dir with a trailing backslash, because the search pattern and entry names are appended
// directly. Each subfolder is emptied by recursion before RemoveDirectoryW, which removes only an
// empty folder. Every failure is ignored; RemoveSandbox checks afterwards what is left.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // The search also returns the folder itself and its parent; recursing into them would climb
      // out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        // DeleteFileW cannot delete a read-only file, so its attributes are cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(dir.c_str());
}

// A Linux symbolic link whose target is gone cannot be deleted through Wine, and it would hold
// the sandbox of the next test of the same name: what is left goes through Linux.
void RemoveSandbox(const std::wstring& dir) {
  RemoveTree(dir);
  if (GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // UnixPath takes ASCII; a sandbox elsewhere is left as it is rather than a wrong path removed.
  for (const wchar_t c : dir) {
    // A quote would end the single-quoted path of the shell command below, so such a path is never
    // handed to it.
    if (c >= 128 || c == L'\'' || c == L'"') return;
  }
  const std::string unixDir = testing::UnixPath(ComparableCp1252FromWide(dir));
  // Only a folder named like a sandbox (the constructor's "vistrel-" prefix) is ever handed to rm
  // -rf.
  if (unixDir.find("/vistrel-") == std::string::npos) return;
  // chattr -R -i first clears the immutable flag, which would stop rm; then rm -rf removes the
  // tree, dangling links included.
  testing::RunUnixCommand("chattr -R -i '" + unixDir + "'; rm -rf '" + unixDir + "'");
}

// The environment block of this process with some variables replaced, sorted as Windows wants.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& changes) {
  // Keyed by upper-case name because variable names are compared without case, so a change to
  // "path" replaces an inherited "Path"; iterating the map then yields the entries in the order of
  // those keys.
  std::map<std::wstring, std::wstring> vars;  // upper-case name -> "Name=value"
  auto upper = [](std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
  };
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    const std::wstring entry = p;
    // The search starts at 1 so that entries whose name itself begins with '=', such as per-drive
    // current folders like "=C:=C:\x", are split at their second '=' and kept.
    const size_t eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars[upper(entry.substr(0, eq))] = entry;
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    // An empty value means removal, so a variable can be dropped but never set to the empty text.
    // A replacement keeps the name's spelling as the caller gave it.
    if (value.empty()) {
      vars.erase(upper(Wide(name)));
    } else {
      vars[upper(Wide(name))] = Wide(name + "=" + value);
    }
  }
  std::wstring result;
  for (const auto& [key, entry] : vars) result += entry + L'\0';
  // Each entry already ends in its own NUL; this second one marks the end of the block.
  result += L'\0';
  return result;
}

}  // namespace

unsigned CodePageOfTheRun() {
  const std::string codePage = EnvOrEmpty("VISTREL_TEST_CODE_PAGE");
  // Unset gives 1252; a value that is not a number makes std::stoul throw instead of falling back.
  return codePage.empty() ? 1252u : static_cast<unsigned>(std::stoul(codePage));
}

std::string ProgramDir() { return WithBackslash(EnvOrEmpty("VISTREL_BIN_DIR")); }
std::string TestBinDir() { return WithBackslash(EnvOrEmpty("VISTREL_TEST_BIN_DIR")); }
std::string SourceDir() { return WithBackslash(EnvOrEmpty("VISTREL_SOURCE_DIR")); }
std::string DistDir() { return WithBackslash(EnvOrEmpty("VISTREL_DIST_DIR")); }

std::string ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path);
  return WithBackslash(ComparableCp1252FromWide(path));
}

Sandbox::Sandbox(const std::string& name, const std::string& parent) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  dir_ = WithBackslash(parent.empty() ? ComparableCp1252FromWide(temp) : parent) + "vistrel-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
  // A folder left by an earlier process with the same id and name is removed first, so the test
  // starts empty.
  RemoveSandbox(Wide(dir_));
  CreateDirectoryW(Wide(dir_).c_str(), nullptr);
}

Sandbox::~Sandbox() { RemoveSandbox(Wide(dir_)); }

std::string Sandbox::CopyProgram(const std::string& exeName) const {
  const std::string target = dir_ + exeName;
  CopyFileW(Wide(ProgramDir() + exeName).c_str(), Wide(target).c_str(), FALSE);
  return target;
}

std::vector<std::string> Sandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(WithBackslash(dir_ + relative) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = ComparableCp1252FromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Wine reads the per-program override from HKCU\Software\Wine\AppDefaults\<exe name>, value
// Version. The size passed counts the terminating NUL.
ScopedWindowsVersion::ScopedWindowsVersion(std::string exeName, const std::string& version)
    : exeName_(std::move(exeName)) {
  const std::string key = "Software\\Wine\\AppDefaults\\" + exeName_;
  if (version.empty()) {
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version");
  } else {
    RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version", REG_SZ, version.c_str(),
                    static_cast<DWORD>(version.size() + 1));
  }
}

ScopedWindowsVersion::~ScopedWindowsVersion() {
  const std::string key = "Software\\Wine\\AppDefaults\\" + exeName_;
  RegDeleteKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version");
}

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
using SetThreadDpiAwarenessContextFunction = void* WINAPI(void*);
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
void* const kPerMonitorAwareV2 = reinterpret_cast<void*>(static_cast<INT_PTR>(-4));

// Looked up at run time, so a user32 without the function yields null, and then both ends of
// ScopedScreenPixels do nothing.
SetThreadDpiAwarenessContextFunction* SetThreadAwareness() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return reinterpret_cast<SetThreadDpiAwarenessContextFunction*>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
}

}  // namespace

ScopedScreenPixels::ScopedScreenPixels() {
  // The returned previous context is kept for the destructor; it stays null when the function is
  // absent or returns nothing.
  if (auto* set = SetThreadAwareness()) previousAwareness_ = set(kPerMonitorAwareV2);
}

ScopedScreenPixels::~ScopedScreenPixels() {
  if (auto* set = SetThreadAwareness(); set && previousAwareness_) set(previousAwareness_);
}

ScopedDisplayScale::ScopedDisplayScale(int dpi) {
  const DWORD value = static_cast<DWORD>(dpi);
  // LogPixels is a REG_DWORD of dots per inch under Control Panel\Desktop: 96 at 100 %, so 150 %
  // is 144.
  RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &value, sizeof value);
}

ScopedDisplayScale::~ScopedDisplayScale() { RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels"); }

namespace {

bool SetScreenSize(int width, int height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  // Only width and height are named in dmFields, so colour depth and refresh rate stay as they
  // are. Flags 0 changes the mode for the session without storing it.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

ScopedScreenSize::ScopedScreenSize(int width, int height) : changed_(SetScreenSize(width, height)) {}

// Resets to 1024 x 768 whether or not the constructor's change succeeded.
ScopedScreenSize::~ScopedScreenSize() { SetScreenSize(1024, 768); }

Process::Process(const std::string& exe, const std::map<std::string, std::string>& environment,
                 const std::string& workingDir, const std::string& arguments) {
  // The program path is quoted so that blanks in it are not taken as argument breaks.
  // CreateProcessW may write into the command line, hence data() on a non-const string.
  std::wstring commandLine = Wide("\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments));
  std::wstring env = EnvironmentBlock(environment);
  // For "C:\s\Vistrel.exe" the default working folder is "C:\s\", the text up to and including the
  // last backslash.
  const std::wstring dir = Wide(workingDir.empty() ? exe.substr(0, exe.find_last_of('\\') + 1) : workingDir);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                     dir.c_str(), &startup, &info)) {
    // The thread handle is not needed and is closed at once. On failure process_ stays null, and
    // every other member treats the object as never started.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

Process::~Process() {
  if (!process_) return;
  // A zero timeout only asks whether the program has ended; a running one is killed before its
  // handle is closed.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) Kill();
  CloseHandle(process_);
}

std::optional<DWORD> Process::Wait(Milliseconds timeout) {
  if (!process_) return std::nullopt;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool Process::Kill() {
  if (!process_) return true;
  // With nothing started there is nothing to end, and true comes back. Otherwise the program ends
  // with code 99, which a later Wait reports.
  TerminateProcess(process_, 99);
  return WaitForSingleObject(process_, 60000) == WAIT_OBJECT_0;
}

std::string WindowText(HWND window) {
  wchar_t buffer[4096] = L"";
  const int length = GetWindowTextW(window, buffer, 4096);
  return ComparableCp1252FromWide(std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0));
}

std::string ClassName(HWND window) {
  wchar_t buffer[256] = L"";
  const int length = GetClassNameW(window, buffer, 256);
  return ComparableCp1252FromWide(std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0));
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
  struct Search { DWORD id; std::vector<HWND> found; } search{processId, {}};
  // The lambda captures nothing, so it converts to the plain function pointer EnumWindows takes
  // and reaches the Search through the LPARAM. Returning TRUE keeps the enumeration going over all
  // windows.
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->id) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD processId, const std::function<bool(HWND)>& accept, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A do-while makes at least one pass even with a zero timeout. Visibility is checked first, so
  // accept only ever sees shown windows.
  do {
    for (HWND window : TopLevelWindows(processId)) {
      if (IsWindowVisible(window) && accept(window)) return window;
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

HWND WaitForMessageBox(DWORD processId, Milliseconds timeout) {
  return WaitForWindow(
      processId, [](HWND w) { return ClassName(w) == "#32770"; }, timeout);
}

std::string MessageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? WindowText(text) : std::string();
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFile(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened reads as the empty text, the same as an empty file. The sharing
  // flags let a file be read while a program still holds it open for writing or deleting.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string AutostartLink() { return ShellFolder(CSIDL_STARTUP) + "Vistrel_Launch.lnk"; }

ScopedAutostartLink::ScopedAutostartLink(bool present) {
  DeleteFileW(Wide(AutostartLink()).c_str());
  if (present) WriteFile(AutostartLink(), "");
}

ScopedAutostartLink::~ScopedAutostartLink() { DeleteFileW(Wide(AutostartLink()).c_str()); }

std::string DesktopWallpaper() {
  // As UTF-16, the registry's own form: the 8-bit reading would depend on the code page.
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, value, &size);
  return ComparableCp1252FromWide(value);
}

void ResetDesktopWallpaper() {
  RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", REG_SZ, "", 1);
}

std::string SilentWav(int milliseconds) {
  const std::uint32_t rate = 8000;
  // One byte per sample at 8000 samples a second: 250 ms gives 2000 data bytes.
  const std::uint32_t data = rate * milliseconds / 1000;  // 8-bit mono
  std::string wav = "RIFF";
  auto u32 = [&wav](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&wav](std::uint16_t v) { wav += static_cast<char>(v); wav += static_cast<char>(v >> 8); };
  // The RIFF size counts everything after its own field: 36 bytes of WAVE tag, fmt chunk and data
  // header, plus the data. The whole file is 44 + data bytes.
  u32(36 + data);
  wav += "WAVEfmt ";
  // The fmt chunk: 16 bytes long, PCM (1), one channel, sample rate, byte rate (rate x 1 channel x
  // 1 byte), block align 1, 8 bits per sample.
  u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
  wav += "data";
  u32(data);
  // Unsigned 8-bit PCM is silent at its midpoint 0x80, not at 0.
  wav += std::string(data, static_cast<char>(0x80));
  return wav;
}

}  // namespace vistrel::e2e
