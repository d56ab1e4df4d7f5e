// Not a check: with VISTREL_PREVIEW_SPEED naming a folder of wallpapers (scripts/preview-speed.sh
// makes it and runs this on a virtual display), the figures of a user holding the Down key in a
// list of 51 themes: 50 key strokes through the real input queue (SendInput), one each 33 ms
// as key repeat sends them, while another thread asks the window WM_NULL every 20 ms. Printed
// per wallpaper kind: the longest WM_NULL answer, the time from the last key until the last
// row's picture is on the preview button, and the rows the selection moved against the keys
// sent. Every theme but the last shows the same picture, the last one its mirror image, so
// the button's pixels on the screen tell when the last row's picture has arrived.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vistrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMainIdBase = 100;
enum : int { kFrame = 8, kThemeList = 9, kPreview = 10 };
const char kMainTitle[] = "Vistrel v1.6";
constexpr int kKeys = 50;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The button's pixels as the screen shows them (24-bit, bottom-up rows).
std::string Capture(HWND window) {
  RECT at{};
  GetWindowRect(window, &at);
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, at.left, at.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const int stride = (width * 3 + 3) & ~3;
  std::string pixels(static_cast<std::size_t>(stride) * height, '\0');
  GetDIBits(memory, picture, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Whether the button shows the fallback: its gradient starts pure blue at the top.
bool IsFallback(HWND button, const std::string& pixels) {
  RECT at{};
  GetWindowRect(button, &at);
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  const int stride = (width * 3 + 3) & ~3;
  const std::size_t offset = static_cast<std::size_t>(height - 1 - height / 10) * stride + width / 2 * 3;  // bottom-up
  if (offset + 2 >= pixels.size()) return true;
  const auto blue = static_cast<unsigned char>(pixels[offset]);
  const auto green = static_cast<unsigned char>(pixels[offset + 1]);
  const auto red = static_cast<unsigned char>(pixels[offset + 2]);
  return blue > 200 && green < 60 && red < 60;
}

// The button's picture once it has stayed the same for half a second and is not the fallback.
std::string SettledPicture(HWND button) {
  std::string settled = Capture(button);
  auto since = Clock::now();
  WaitUntil([&] {
    const std::string now = Capture(button);
    if (now != settled || IsFallback(button, now)) settled = now, since = Clock::now();
    return Clock::now() - since > 500ms;
  }, 60s);
  return settled;
}

// Mean absolute difference per byte.
double Difference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  long long sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]));
  return static_cast<double>(sum) / static_cast<double>(a.size());
}

void PressDown(bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_DOWN;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_DOWN, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (up ? KEYEVENTF_KEYUP : 0);
  SendInput(1, &input, sizeof input);
}

int SelectedRow(HWND list) {
  DWORD_PTR row = static_cast<DWORD_PTR>(-1);
  SendMessageTimeoutW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_NORMAL, 5000, &row);
  return static_cast<int>(static_cast<LRESULT>(row));
}

struct Figures {
  double worstAnswer = 0;
  double lastPicture = -1;  // -1: never within the limit
  int rowsMoved = 0;
};

Figures Measure(const std::string& folder, const std::string& picture, const std::string& mirrored) {
  Sandbox box("preview-speed");
  CreateDirectoryA(box.Path("AppData").c_str(), nullptr);
  CreateDirectoryA(box.Path("AppData\\Vistrel").c_str(), nullptr);
  std::string settings = "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\n";
  // A pack is a row of its own; the last row then shows a plain picture, so that the figure is
  // how soon the stale packs let go.
  const bool pack = picture.ends_with(".themepack");
  for (int i = 0; i <= kKeys; ++i) {
    std::string theme = box.Path("Thema" + std::to_string(i) + ".theme");
    if (pack && i < kKeys) {
      theme = folder + picture;
    } else {
      WriteFile(theme, "[Control Panel\\Desktop]\r\nWallpaper=" + folder + (i < kKeys ? picture : mirrored) + "\r\n");
    }
    settings += "Entry" + std::to_string(i) + "=" + theme + "\r\n";
  }
  WriteFile(box.Path("AppData\\Vistrel\\Vistrel.ini"), settings);
  const std::string exe = box.CopyProgram("Vistrel.exe");
  Process process(exe, {{"APPDATA", box.Path("AppData")}});
  HWND main = WaitForTitledWindow(process.Id(), kMainTitle, 60s);
  Figures figures;
  if (!main) return figures;
  HWND frame = GetDlgItem(main, kMainIdBase + kFrame);
  HWND list = GetDlgItem(frame ? frame : main, kMainIdBase + kThemeList);
  HWND button = GetDlgItem(main, kMainIdBase + kPreview);
  if (!list || !button) return figures;

  // The keys go to the foreground window; the program gives the focus back to its list.
  SetForegroundWindow(main);
  const std::string first = SettledPicture(button);

  std::atomic<bool> asking{true};
  std::atomic<long long> worstMicroseconds{0};
  std::thread pinger([&] {
    while (asking) {
      const auto start = Clock::now();
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
      const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      worstMicroseconds = std::max<long long>(worstMicroseconds, took);
      std::this_thread::sleep_until(start + 20ms);
    }
  });
  auto next = Clock::now();
  for (int key = 0; key < kKeys; ++key) {
    std::this_thread::sleep_until(next);
    PressDown(false);
    next += 33ms;
  }
  const auto lastKey = Clock::now();
  PressDown(true);
  if (WaitUntil([&] {
        const std::string now = Capture(button);
        return Difference(now, first) > 4 && !IsFallback(button, now);
      }, 60s))
    figures.lastPicture = MillisecondsBetween(lastKey, Clock::now());
  // The selection has settled when it stays put for a second (key strokes still queued would
  // move it on meanwhile).
  int row = SelectedRow(list);
  auto since = Clock::now();
  WaitUntil([&] {
    const int now = SelectedRow(list);
    if (now != row) row = now, since = Clock::now();
    return Clock::now() - since > 1s;
  }, 60s);
  figures.rowsMoved = row;
  asking = false;
  pinger.join();
  figures.worstAnswer = worstMicroseconds / 1000.0;
  return figures;
}

TEST(PreviewSpeed, HoldingTheDownKey) {
  const char* folder = std::getenv("VISTREL_PREVIEW_SPEED");
  if (!folder) GTEST_SKIP() << "VISTREL_PREVIEW_SPEED names no folder (scripts/preview-speed.sh)";
  const struct {
    const char* what;
    const char* picture;
    const char* mirrored;
  } kinds[] = {
      {"JPEG 7680 x 4320", "photo-7680x4320.jpg", "mirrored-7680x4320.jpg"},
      {"JPEG 2000 3840 x 2160", "photo-3840x2160.jp2", "mirrored-3840x2160.jp2"},
      {"JPEG 1920 x 1080", "photo-1920x1080.jpg", "mirrored-1920x1080.jpg"},
      {"PNG 7680 x 4320", "photo-7680x4320.png", "mirrored-7680x4320.png"},
      {"pack 40 MB, 4K JPEGs", "photos-4k.themepack", "mirrored-1920x1080.jpg"},
  };
  std::printf("[ preview  ] %d Down keys through SendInput, one each 33 ms; WM_NULL every 20 ms\n", kKeys);
  std::printf("[ preview  ] %-22s %18s %22s %18s\n", "wallpaper", "worst WM_NULL (ms)", "last key->picture (ms)",
              "rows moved / keys");
  for (const auto& kind : kinds) {
    const Figures f = Measure(std::string(folder) + "\\", kind.picture, kind.mirrored);
    std::printf("[ preview  ] %-22s %18.1f %22.0f %14d / %d\n", kind.what, f.worstAnswer, f.lastPicture, f.rowsMoved, kKeys);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace vistrel::e2e
