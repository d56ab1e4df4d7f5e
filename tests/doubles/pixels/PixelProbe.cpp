#include <windows.h>

#include "doubles/pixels/PixelProbe.h"

namespace {

using namespace vistrel::pixels;

// The window's client area painted into a 32-bit bitmap of this process, copied to the test.
void Capture(HWND window) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedMemory);
  if (!mapping) return;
  auto* shared = static_cast<Shared*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (shared && width > 0 && height > 0 && width * height <= kMaxPixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc && bitmap && bits) {
      HGDIOBJ old = SelectObject(dc, bitmap);
      SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
      GdiFlush();
      CopyMemory(shared->bgra, bits, static_cast<SIZE_T>(width) * height * 4);
      shared->width = width;
      shared->height = height;
      SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  if (shared) UnmapViewOfFile(shared);
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK PixelProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT probe = RegisterWindowMessageA(kProbeMessage);
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == probe) Capture(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
