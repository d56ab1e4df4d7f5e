#include "settings/PreviewButton_win.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <cstdint>

#include "common/SystemLibrary_win.h"
#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"

namespace vistrel {
namespace {

// How far inside the button's edge the image is clipped, at 96 DPI.
constexpr int kThemedInset = 4;
constexpr int kClassicInset = 2;

// Device contexts and GDI objects of one paint, released in reverse order.
class MemoryDc {
 public:
  explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (old_) SelectObject(dc_, old_);
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }
  bool Select(HGDIOBJ object) {
    if (!dc_ || !object) return false;
    HGDIOBJ previous = SelectObject(dc_, object);
    if (!old_) old_ = previous;
    return previous != nullptr;
  }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The visual-styles calls, from uxtheme in System32, loaded with the first paint. Without the
// DLL or any of them the button is drawn the classic way.
struct ThemeFunctions {
  template <typename Function>
  static Function* Find(const char* name) {
    return SystemFunction<Function>("uxtheme.dll", name);
  }
  decltype(&IsAppThemed) isAppThemed = Find<decltype(IsAppThemed)>("IsAppThemed");
  decltype(&OpenThemeData) openThemeData = Find<decltype(OpenThemeData)>("OpenThemeData");
  decltype(&CloseThemeData) closeThemeData = Find<decltype(CloseThemeData)>("CloseThemeData");
  decltype(&IsThemeBackgroundPartiallyTransparent) isBackgroundPartiallyTransparent =
      Find<decltype(IsThemeBackgroundPartiallyTransparent)>("IsThemeBackgroundPartiallyTransparent");
  decltype(&DrawThemeParentBackground) drawParentBackground =
      Find<decltype(DrawThemeParentBackground)>("DrawThemeParentBackground");
  decltype(&DrawThemeBackground) drawBackground = Find<decltype(DrawThemeBackground)>("DrawThemeBackground");

  bool Complete() const {
    return isAppThemed && openThemeData && closeThemeData && isBackgroundPartiallyTransparent &&
           drawParentBackground && drawBackground;
  }
};

// Null when the classic look has to do.
const ThemeFunctions* Themes() {
  static const ThemeFunctions functions;
  return functions.Complete() ? &functions : nullptr;
}

class ThemeData {
 public:
  explicit ThemeData(HWND window) {
    if (const ThemeFunctions* themes = Themes(); themes && themes->isAppThemed()) {
      theme_ = themes->openThemeData(window, L"BUTTON");
    }
  }
  ~ThemeData() {
    if (theme_) Themes()->closeThemeData(theme_);
  }
  ThemeData(const ThemeData&) = delete;
  ThemeData& operator=(const ThemeData&) = delete;
  HTHEME Get() const { return theme_; }

 private:
  HTHEME theme_ = nullptr;
};

// Draws the face and returns how far inside it the content goes.
int DrawFace(const DRAWITEMSTRUCT& item, HTHEME theme) {
  RECT face = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  if (theme) {
    const ThemeFunctions& themes = *Themes();  // a theme handle exists only with all of them
    const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : (item.itemState & ODS_FOCUS) ? PBS_DEFAULTED
                                                                                                   : PBS_NORMAL;
    if (themes.isBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state)) {
      themes.drawParentBackground(item.hwndItem, item.hDC, &face);
    }
    themes.drawBackground(theme, item.hDC, BP_PUSHBUTTON, state, &face, nullptr);
    return ScaleToDpi(kThemedInset, WindowDpi(item.hwndItem));
  }
  DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  return ScaleToDpi(kClassicInset, WindowDpi(item.hwndItem));
}

// A washed-out grey copy of `image`, as disabled controls show their pictures.
HBITMAP GreyCopy(HDC like, HBITMAP image, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!copy) return nullptr;
  {
    MemoryDc source(like);
    MemoryDc target(like);
    if (!source.Select(image) || !target.Select(copy)) {
      DeleteObject(copy);
      return nullptr;
    }
    BitBlt(target.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
  }
  GdiFlush();
  auto* pixel = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < width * height; ++i, pixel += 4) {
    const int luma = (pixel[2] * 77 + pixel[1] * 150 + pixel[0] * 29) >> 8;
    const auto grey = static_cast<std::uint8_t>(96 + luma / 2);
    pixel[0] = pixel[1] = pixel[2] = grey;
  }
  return copy;
}

void DrawImage(const DRAWITEMSTRUCT& item, HBITMAP image, int inset, bool greyWhenDisabled) {
  BITMAP size{};
  if (!image || !GetObjectW(image, sizeof size, &size)) return;
  const RECT& face = item.rcItem;
  const int shift = (item.itemState & ODS_SELECTED) ? 1 : 0;
  const int x = face.left + (face.right - face.left - size.bmWidth) / 2 + shift;
  const int y = face.top + (face.bottom - face.top - size.bmHeight) / 2 + shift;

  HBITMAP grey = (item.itemState & ODS_DISABLED) && greyWhenDisabled ? GreyCopy(item.hDC, image, size.bmWidth, size.bmHeight) : nullptr;
  {
    MemoryDc source(item.hDC);
    if (source.Select(grey ? grey : image)) {
      const int saved = SaveDC(item.hDC);
      IntersectClipRect(item.hDC, face.left + inset, face.top + inset, face.right - inset, face.bottom - inset);
      BitBlt(item.hDC, x, y, size.bmWidth, size.bmHeight, source.Get(), 0, 0, SRCCOPY);
      RestoreDC(item.hDC, saved);
    }
  }
  if (grey) DeleteObject(grey);
}

}  // namespace

void DrawPreviewButton(const DRAWITEMSTRUCT& item, HBITMAP image, bool greyWhenDisabled) {
  ThemeData theme(item.hwndItem);
  const int inset = DrawFace(item, theme.Get());
  DrawImage(item, image, inset, greyWhenDisabled);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -(inset + 1), -(inset + 1));
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace vistrel
