#pragma once
// What the launcher's log needs from Windows: the local time, and a theme application that
// notes what Windows did with the theme (started or not, the window found, hidden, closed).
#include <string>

#include "launcher/LaunchLog.h"

namespace vistrel {

// The local time as the log writes it, "2026-12-13 07:45:12".
std::string LocalTimeText();

// Applies the theme as ApplyTheme does and notes in `record` what happened; a theme that could
// not be handed over at all (no theme file type) is noted as none.
void ApplyThemeRecorded(const std::string& themePath, const std::string& chosenWallpaper, LaunchRecord& record);

}  // namespace vistrel
