#pragma once
// What the settings program's two windows share: their font, and the window classes of a
// window with the dialog face and of the raised container that holds its controls.
#include <windows.h>

namespace vistrel {

HFONT GuiFont();

// A top-level window with the dialog face, the arrow cursor and `icon` (may be null).
void RegisterFaceWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, HICON icon);

// A container for controls: what they report (WM_NOTIFY, WM_COMMAND) goes on to the window
// that holds the container, where the controls' logic lives.
void RegisterContainerClass(HINSTANCE instance, const char* name);

}  // namespace vistrel
