#pragma once
// Wine only: a Linux command run from inside the prefix, for what a Windows program cannot make
// there (a Linux symbolic link, which Wine shows as a plain file; a folder whose files can be
// changed but that takes no new ones, which root can make only with the immutable flag).
// Header-only, for the Wine test rings.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vistrel::testing {

// The Linux path of a Windows path, or empty outside Wine.
inline std::string UnixPath(const std::string& windowsPath) {
  using ToUnix = char* CDECL(const wchar_t*);
  auto* toUnix = reinterpret_cast<ToUnix*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  std::wstring wide(windowsPath.begin(), windowsPath.end());  // the tests' paths are ASCII
  char* unix = toUnix(wide.c_str());
  if (!unix) return {};
  std::string path(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

// Runs `command` through /bin/sh (no double quotes in it) and waits up to 30 s for it; true when
// it exited with 0. Wine gives no waitable handle for a Linux process: it reports through a file.
// Wine 8 was seen to start such a command twice, the second time possibly seconds later: a late
// "ln -sf" or "chattr +i" then undid the test's clean-up and left the next test a settings file
// that was a link. So the command first claims a folder of its own name (mkdir is atomic), and a
// second start that finds the claim taken does nothing but leave a file "again" in it. The claims
// stay in the prefix's Temp.
inline bool RunUnixCommand(const std::string& command) {
  static unsigned counter = 0;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string marker = std::string(temp) + "vistrel-unix-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-" + std::to_string(++counter) + ".txt";
  const std::string unixMarker = UnixPath(marker);
  if (unixMarker.empty()) return false;
  std::string line = "/bin/sh -c \"mkdir '" + unixMarker + ".claim' 2>/dev/null || { : > '" + unixMarker +
                     ".claim/again'; exit 0; }; (" + command +
                     ") >/dev/null 2>&1; echo $? > '" + unixMarker + ".part'; mv '" + unixMarker + ".part' '" +
                     unixMarker + "'\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int wait = 0; wait < 600; ++wait) {
    std::ifstream in(marker);
    if (in) {
      const std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      DeleteFileA(marker.c_str());
      return result == "0\n";
    }
    Sleep(50);
  }
  return false;
}

}  // namespace vistrel::testing
