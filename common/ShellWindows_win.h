#pragma once
// What the shell's list of open windows says about Explorer windows.
#include <windows.h>

#include <vector>

namespace vistrel {

// The Explorer windows that the shell places at the control panel's personalization page, by
// location rather than title, so in every display language. Empty where the shell keeps no
// such list (before Windows 7 there is no page window to look for).
std::vector<HWND> PersonalizationPageWindows();

}  // namespace vistrel
