#pragma once
// For tests: puts the personalization stand-ins into the test prefix and reads what they logged.
// Header only, so that both the Wine unit tests and the end-to-end tests can use it.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel::doubles {

inline std::string StandInDir() {
  const char* dir = std::getenv("VISTREL_TEST_BIN_DIR");
  std::string path = dir ? dir : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

// desk.cpl in the system folder, where rundll32 and Control_RunDLL find it.
inline bool InstallControlPanelDouble() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  return CopyFileA((StandInDir() + "desk.cpl").c_str(),
                   (std::string(system) + "\\desk.cpl").c_str(), FALSE) != FALSE;
}

// The default action of ".theme" files. Wine reads file types from HKEY_CLASSES_ROOT (the
// machine's classes) only.
inline bool RegisterThemeOpenerDouble() {
  const std::string type = "VistrelTest.ThemeFile";
  std::string command = "\"";
  command += StandInDir() + "ThemeOpenerDouble.exe\" \"%1\"";
  const std::string commandKey = type + "\\shell\\open\\command";
  return RegSetKeyValueA(HKEY_CLASSES_ROOT, ".theme", nullptr, REG_SZ, type.c_str(),
                         static_cast<DWORD>(type.size() + 1)) == ERROR_SUCCESS &&
         RegSetKeyValueA(HKEY_CLASSES_ROOT, commandKey.c_str(), nullptr, REG_SZ, command.c_str(),
                         static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
}

// The host stand-in under the names of the programs that show the personalization window on
// newer Windows, and of programs whose windows must be left alone.
inline constexpr const char* kHostNames[] = {"explorer.exe", "ApplicationFrameHost.exe",
                                             "SystemSettings.exe", "Calculator.exe", "Editor.exe"};

inline std::string HostPath(const std::string& name) { return StandInDir() + "hosts\\" + name; }

inline bool InstallHostDoubles() {
  CreateDirectoryA((StandInDir() + "hosts").c_str(), nullptr);
  for (const char* name : kHostNames) {
    // A copy still running from an earlier test is the same program.
    if (!CopyFileA((StandInDir() + "PersonalizationHostDouble.exe").c_str(), HostPath(name).c_str(), FALSE) &&
        GetFileAttributesA(HostPath(name).c_str()) == INVALID_FILE_ATTRIBUTES) {
      return false;
    }
  }
  return true;
}

inline std::vector<std::string> ReadLog(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines starting with `prefix`, without it.
inline std::vector<std::string> LogValues(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> values;
  for (const std::string& line : log) {
    if (line.rfind(prefix, 0) == 0) values.push_back(line.substr(prefix.size()));
  }
  return values;
}

// The events after the start lines (pid, code page, command, file): window, hidden, WM_CLOSE, ...
inline std::vector<std::string> LogEvents(const std::vector<std::string>& log) {
  std::vector<std::string> events;
  for (const std::string& line : log) {
    if (line.rfind("pid ", 0) == 0 || line.rfind("started ", 0) == 0 || line.rfind("code page ", 0) == 0 ||
        line.rfind("command ", 0) == 0 || line.rfind("file ", 0) == 0) {
      continue;
    }
    events.push_back(line);
  }
  return events;
}

// When `process` was created, in 100 ns steps since 1601; 0 when that is not known.
inline unsigned long long CreationTicks(HANDLE process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Ends every stand-in that logged into `path` and still runs, so that no window titled like the
// personalization window is left for the next test. Wine gives the id of an ended stand-in to
// new processes: one whose start differs from the stand-in's logged one ("started <id> <ticks>")
// is another program and is left alone.
inline void EndStandIns(const std::string& path) {
  const std::vector<std::string> log = ReadLog(path);
  std::vector<std::string> started = LogValues(log, "started ");
  for (const std::string& pid : LogValues(log, "pid ")) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                 static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10)));
    if (!process) continue;
    const std::string mine = pid + " " + std::to_string(CreationTicks(process));
    bool same = false;
    for (const std::string& line : started) same = same || line == mine;
    if (same && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
  }
}

}  // namespace vistrel::doubles
