#include "common/PersonalizationWindow_win.h"

#include <algorithm>
#include <map>
#include <string>

#include "common/Cp1252Wide_win.h"
#include "common/ApplyTheme.h"
#include "common/ShellWindows_win.h"
#include "common/SystemLibrary_win.h"

namespace vistrel {
namespace {

// What one window says of itself; the texts stay alive while the facts are looked at.
struct WindowRecord {
  HWND window = nullptr;
  std::string title;
  std::string className;
  std::string programName;
  std::string framedProgramName;
  bool visible = false;
  DWORD processId = 0;
  bool existedBefore = false;
};

std::string ClassNameOf(HWND window) {
  wchar_t name[256];
  const int length = GetClassNameW(window, name, 256);
  return ComparableCp1252FromWide(std::wstring_view(name, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// The file name of a process's program, or empty. QueryFullProcessImageNameW is looked up at
// run time: XP, where the programs must still start, lacks it (and never needs it: the
// programs are looked at from Windows 7 on only).
std::string ProgramNameOf(DWORD processId) {
  using QueryImageName = BOOL WINAPI(HANDLE, DWORD, LPWSTR, PDWORD);
  static auto* const query =
      ModuleFunction<QueryImageName>(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW");
  if (!query || processId == 0) return {};
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  wchar_t path[MAX_PATH * 4];
  DWORD size = MAX_PATH * 4;
  const bool read = query(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  if (!read) return {};
  const std::string full = ComparableCp1252FromWide(std::wstring_view(path, size));
  return full.substr(full.find_last_of("\\/") + 1);
}

struct Enumeration {
  const std::vector<HWND>* existing = nullptr;
  std::vector<WindowRecord> records;
  std::map<DWORD, std::string> programNames;  // one look-up per process and pass

  const std::string& ProgramName(DWORD processId) {
    auto found = programNames.find(processId);
    if (found == programNames.end()) {
      found = programNames.emplace(processId, ProgramNameOf(processId)).first;
    }
    return found->second;
  }
};

BOOL CALLBACK RecordWindow(HWND window, LPARAM lParam) {
  auto& enumeration = *reinterpret_cast<Enumeration*>(lParam);
  WindowRecord record;
  record.window = window;
  // Read from the window manager's copy: a window that has stopped answering does not hold us.
  wchar_t title[1024];
  const int length = GetWindowTextW(window, title, 1024);
  record.title = ComparableCp1252FromWide(std::wstring_view(title, length > 0 ? static_cast<std::size_t>(length) : 0));
  GetWindowThreadProcessId(window, &record.processId);
  record.visible = IsWindowVisible(window) != FALSE;
  record.className = ClassNameOf(window);
  if (NeedsProgramName(record.className)) {
    record.programName = enumeration.ProgramName(record.processId);
    if (HWND core = FindWindowExW(window, nullptr, WideFromCp1252(kAppCoreWindowClass).c_str(), nullptr)) {
      DWORD coreProcess = 0;
      GetWindowThreadProcessId(core, &coreProcess);
      record.framedProgramName = enumeration.ProgramName(coreProcess);
    }
  }
  record.existedBefore = std::binary_search(enumeration.existing->begin(),
                                            enumeration.existing->end(), window);
  enumeration.records.push_back(std::move(record));
  return TRUE;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> ExistingTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  std::sort(windows.begin(), windows.end());
  return windows;
}

HWND FindPersonalizationWindow(int osVersionCode, std::int64_t programId,
                               const std::vector<HWND>& existing) {
  Enumeration enumeration;
  enumeration.existing = &existing;
  EnumWindows(RecordWindow, reinterpret_cast<LPARAM>(&enumeration));
  std::vector<WindowFacts> facts;
  facts.reserve(enumeration.records.size());
  // Where Explorer windows are is asked of the shell only while a new one could be the page.
  std::vector<HWND> pageWindows;
  bool pageWindowsAsked = false;
  for (const WindowRecord& r : enumeration.records) {
    facts.push_back({r.title, r.visible, r.processId, r.className, r.programName,
                     r.framedProgramName, r.existedBefore});
    if (r.className == kControlPanelWindowClass && !r.existedBefore && osVersionCode < kSettingsAppOsVersionCode) {
      if (!pageWindowsAsked) pageWindows = PersonalizationPageWindows();
      pageWindowsAsked = true;
      facts.back().showsPersonalizationPage =
          std::find(pageWindows.begin(), pageWindows.end(), r.window) != pageWindows.end();
    }
  }
  const auto chosen = ChoosePersonalizationWindow(facts, osVersionCode, programId);
  return chosen ? enumeration.records[*chosen].window : nullptr;
}

}  // namespace vistrel
