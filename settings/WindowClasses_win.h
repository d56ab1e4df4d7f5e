#pragma once
// What the settings program's two windows share: their font, and the window classes of a
// window with the dialog face and of the raised container that holds its controls.
#include <windows.h>

namespace vistrel {

HFONT GuiFont();

// The control of a window that had the keyboard focus when the window was deactivated, given
// the focus back when it is activated again (by the user, or when a modal dialog it owns
// closes). Left alone, the window itself would take the focus, and the keys would reach no
// control until Tab.
class FocusMemory {
 public:
  // WM_ACTIVATE of `window`; `fallback` takes the focus when the control that had it is gone,
  // hidden or disabled.
  void OnActivate(HWND window, WPARAM wParam, HWND fallback);

 private:
  HWND saved_ = nullptr;
};

// WM_NEXTDLGCTL for a window that is not a dialog: with `handle`, the focus goes to the window
// `target`; without, to the next (or, when `target` is not 0, the previous) control that takes
// it.
void MoveFocus(HWND window, WPARAM target, LPARAM handle);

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
void RegisterFaceWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HICON icon);

// A container for controls: what they report (WM_NOTIFY, WM_COMMAND) goes on to the window
// that holds the container, where the controls' logic lives.
void RegisterContainerClass(HINSTANCE instance, const wchar_t* name);

}  // namespace vistrel
