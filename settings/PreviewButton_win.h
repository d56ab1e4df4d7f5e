#pragma once
#include <windows.h>

namespace vistrel {

// Paints the owner-drawn preview button: its face (themed when visual styles are on), the image
// centred and clipped inside the edge, moved by one pixel while pressed and, when
// `greyWhenDisabled`, greyed while disabled, and the focus rectangle. `image` may be null (an
// empty face).
void DrawPreviewButton(const DRAWITEMSTRUCT& item, HBITMAP image, bool greyWhenDisabled = true);

}  // namespace vistrel
