#pragma once
#include <string>

#include "common/ApplyTheme.h"

namespace vistrel {

// The settings program's "Übernehmen": applies the theme (path as the theme list holds it) and
// hides and closes the personalization window. Blocks for at least 2.1 s. Always 0.
int ApplyTheme(const std::string& themePath);

// The launcher's due run: the same, then the chosen extra wallpaper (none when empty) after the
// theme has settled. Blocks for at least 3.1 s, 6.1 s with a wallpaper. Always 0.
int ApplyTheme(const std::string& themePath, const WallpaperTail& tail);

}  // namespace vistrel
