#pragma once
// What the settings program's two windows share: their font, and the window classes of a
// window with the dialog face and of the raised container that holds its controls.
#include <windows.h>

namespace vistrel {

HFONT GuiFont();

// The GUI font at a window's display scale: the stock font itself where the window has the
// system's scale (the stock font is made for that), else a copy of it scaled, owned here.
class ScaledGuiFont {
 public:
  ScaledGuiFont() = default;
  ~ScaledGuiFont();
  ScaledGuiFont(const ScaledGuiFont&) = delete;
  ScaledGuiFont& operator=(const ScaledGuiFont&) = delete;

  HFONT Get() const { return made_ ? made_ : GuiFont(); }
  // The font for `dpi`; the font of the previous scale stays alive until the next call, so
  // that the controls can be given the new one before the old one goes.
  HFONT ForDpi(int dpi);

 private:
  HFONT made_ = nullptr;
  HFONT previous_ = nullptr;
};

// A top-level window with the dialog face, the arrow cursor and `icon` (may be null).
void RegisterFaceWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, HICON icon);

// A container for controls: what they report (WM_NOTIFY, WM_COMMAND) goes on to the window
// that holds the container, where the controls' logic lives.
void RegisterContainerClass(HINSTANCE instance, const char* name);

}  // namespace vistrel
