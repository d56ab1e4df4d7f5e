#include "DoubleWindow.h"

#include "Install.h"

#include <windows.h>

#include <exdisp.h>
#include <shlobj.h>

#include <cstdlib>
#include <sstream>

namespace vistrel::doubles {
namespace {

constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kImeKeyDown = 0x0290;

// The entry in the shell's list of open windows, taken out when the window goes, as Explorer
// does.
IShellWindows* listedIn = nullptr;
long listedAs = 0;

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// "U+8A2D U+5B9A" by its code points, any other text from Windows-1252.
std::wstring WideTitle(const std::string& title) {
  std::wstring wide;
  if (title.rfind("U+", 0) == 0) {
    std::istringstream points(title);
    for (std::string point; points >> point;) {
      if (point.rfind("U+", 0) == 0) wide += static_cast<wchar_t>(std::strtoul(point.c_str() + 2, nullptr, 16));
    }
    return wide;
  }
  const int size = MultiByteToWideChar(1252, 0, title.c_str(), -1, nullptr, 0);
  wide.resize(size > 0 ? size - 1 : 0);
  if (size > 1) MultiByteToWideChar(1252, 0, title.c_str(), -1, wide.data(), size);
  return wide;
}

LRESULT CALLBACK DoubleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (!wParam) LogLine("hidden");
      break;
    case WM_CLOSE:
      LogLine("WM_CLOSE");
      DestroyWindow(window);
      return 0;
    case kImeKeyDown:
      LogLine("0x0290 " + std::to_string(wParam));
      // The real dialog takes Enter as OK and closes.
      if (wParam == VK_RETURN) DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam == kLifetimeTimer) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (listedIn) listedIn->Revoke(listedAs);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A silent window: the core window inside a frame ends its program when the frame goes.
LRESULT CALLBACK CoreProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kLifetimeTimer) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateDoubleWindow(const std::wstring& className, WNDPROC procedure, HWND parent,
                        const std::wstring& title) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className.c_str();
  RegisterClassW(&windowClass);
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  return CreateWindowExW(0, className.c_str(), title.c_str(), style, parent ? 0 : 50,
                         parent ? 0 : 50, 400, 300, parent, nullptr, windowClass.hInstance, nullptr);
}

void Serve() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The quoted path of the host program `name`.
std::string HostCommand(const std::string& name) {
  std::string command(1, '"');
  command += Env("VISTREL_TEST_BIN_DIR", "");
  command += '\\';
  command += kHostFolder;
  command += name;
  command += '"';
  return command;
}

void PauseBeforeTheWindow() {
  const int delay = std::atoi(Env("VISTREL_DOUBLE_DELAY", "0").c_str());
  if (delay > 0) Sleep(static_cast<DWORD>(delay));
}

// Puts an Explorer window into the shell's list of open windows at `location` (a parsing
// name), as Explorer does for each of its windows; the entry lasts while the program runs.
void ListInShellWindows(HWND window, const std::string& location) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
  IShellWindows* windows = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, reinterpret_cast<void**>(&windows)))) {
    LogLine("no shell window list");
    return;
  }
  long cookie = 0;
  PIDLIST_ABSOLUTE pidl = nullptr;
  const std::wstring name(location.begin(), location.end());
  if (FAILED(windows->Register(nullptr, static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)), SWC_EXPLORER, &cookie)) ||
      FAILED(SHParseDisplayName(name.c_str(), nullptr, &pidl, 0, nullptr))) {
    LogLine("not listed at " + location);
    return;
  }
  UINT size = sizeof(USHORT);
  for (auto* item = reinterpret_cast<const BYTE*>(pidl); reinterpret_cast<const SHITEMID*>(item)->cb != 0;
       item += reinterpret_cast<const SHITEMID*>(item)->cb) {
    size += reinterpret_cast<const SHITEMID*>(item)->cb;
  }
  VARIANT where;
  VariantInit(&where);
  where.vt = VT_ARRAY | VT_UI1;
  where.parray = SafeArrayCreateVector(VT_UI1, 0, size);
  void* data = nullptr;
  SafeArrayAccessData(where.parray, &data);
  CopyMemory(data, pidl, size);
  SafeArrayUnaccessData(where.parray);
  CoTaskMemFree(pidl);
  windows->OnNavigate(cookie, &where);
  VariantClear(&where);
  listedIn = windows;
  listedAs = cookie;
}

// Opens a top-level window of `className` titled as the environment says, with the core window
// of `framed` inside when it is named, and serves it.
void ServeTopLevelWindow(const std::wstring& className, const std::string& framed) {
  const std::string title = Env("VISTREL_DOUBLE_TITLE", "Anpassung");
  PauseBeforeTheWindow();
  HWND window = CreateDoubleWindow(className, DoubleProc, nullptr, WideTitle(title));
  SetTimer(window, kLifetimeTimer, 60000, nullptr);
  // The control panel's page unless told otherwise (a folder window then).
  if (className == L"CabinetWClass") {
    ListInShellWindows(window, Env("VISTREL_DOUBLE_LOCATION", "::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}"));
  }
  if (!framed.empty()) {
    // An app's core window may come into its frame only a while after the frame.
    const int coreDelay = std::atoi(Env("VISTREL_DOUBLE_CORE_DELAY", "0").c_str());
    if (coreDelay > 0) Sleep(static_cast<DWORD>(coreDelay));
    std::string command = HostCommand(framed);
    command += " core " + std::to_string(reinterpret_cast<std::uintptr_t>(window));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }
  LogLine("window " + title);
  if (Env("VISTREL_DOUBLE_MODE", "window") == "hung") Sleep(15000);
  Serve();
  LogLine("end");
}

// Starts the host program `name` with `arguments` and does not wait for it.
void HandOver(const std::string& name, const std::string& arguments) {
  std::string command = HostCommand(name);
  command += ' ';
  command += arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    LogLine("hand-over failed " + command);
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace

std::string Cp1252Text(const wchar_t* text) {
  if (!text) return {};
  const int size = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, "?", nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text, -1, result.data(), size, "?", nullptr);
  return result;
}

void LogLine(const std::string& line) {
  const std::string path = Env("VISTREL_DOUBLE_LOG", "");
  if (path.empty()) return;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The process id, and the same with the process's start, in one line: stand-ins log into one
// file at once, and the start tells this process from a later one that Wine gives the same id.
void LogStart() {
  LogLine("pid " + std::to_string(GetCurrentProcessId()));
  const unsigned long long ticks = doubles::CreationTicks(GetCurrentProcess());
  if (ticks) LogLine("started " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(ticks));
}

void RunPersonalizationWindow(const std::string& receivedFile) {
  LogStart();
  LogLine("code page " + std::to_string(GetACP()));
  LogLine("command " + Cp1252Text(GetCommandLineW()));
  LogLine("file " + receivedFile);
  const std::string mode = Env("VISTREL_DOUBLE_MODE", "window");
  if (mode == "nowindow") {
    LogLine("end");
    return;
  }
  const std::string shape = Env("VISTREL_DOUBLE_SHAPE", "own");
  if (shape == "controlpanel") return HandOver("explorer.exe", "window CabinetWClass");
  if (shape == "settings") {
    return HandOver("ApplicationFrameHost.exe", "window ApplicationFrameWindow SystemSettings.exe");
  }
  ServeTopLevelWindow(L"VistrelPersonalizationDouble", "");
}

int RunHost(const std::string& arguments) {
  LogStart();
  std::istringstream words(arguments);
  std::string what, target, framed;
  words >> what >> target >> framed;
  if (what == "window") {
    ServeTopLevelWindow(std::wstring(target.begin(), target.end()), framed);
  } else if (what == "core") {
    HWND frame = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(target.c_str(), nullptr, 10)));
    HWND core = CreateDoubleWindow(L"Windows.UI.Core.CoreWindow", CoreProc, frame, L"");
    if (!core) return 1;
    SetTimer(core, kLifetimeTimer, 60000, nullptr);
    Serve();
  }
  return 0;
}

}  // namespace vistrel::doubles
