#include "settings/WindowClasses_win.h"

namespace vistrel {
namespace {

LRESULT CALLBACK ContainerProc(HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
      return SendMessageA(GetParent(container), message, wParam, lParam);
    default:
      return DefWindowProcA(container, message, wParam, lParam);
  }
}

}  // namespace

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void RegisterFaceWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, HICON icon) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

void RegisterContainerClass(HINSTANCE instance, const char* name) {
  RegisterFaceWindowClass(instance, name, ContainerProc, nullptr);
}

}  // namespace vistrel
