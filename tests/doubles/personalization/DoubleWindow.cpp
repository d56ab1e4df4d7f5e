#include "DoubleWindow.h"

#include <windows.h>

#include <cstdlib>

namespace vistrel::doubles {
namespace {

constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kImeKeyDown = 0x0290;

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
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
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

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

void RunPersonalizationWindow(const std::string& receivedFile) {
  LogLine("pid " + std::to_string(GetCurrentProcessId()));
  LogLine(std::string("command ") + GetCommandLineA());
  LogLine("file " + receivedFile);
  const std::string mode = Env("VISTREL_DOUBLE_MODE", "window");
  if (mode == "nowindow") {
    LogLine("end");
    return;
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DoubleProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VistrelPersonalizationDouble";
  RegisterClassA(&windowClass);
  const std::string title = Env("VISTREL_DOUBLE_TITLE", "Anpassung");
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, title.c_str(),
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
  SetTimer(window, kLifetimeTimer, 60000, nullptr);
  LogLine("window " + title);
  if (mode == "hung") Sleep(15000);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  LogLine("end");
}

}  // namespace vistrel::doubles
