#pragma once
#include <windows.h>

namespace vistrel {

// The whole run of the settings program; always returns the exit code 0.
int RunSettingsProgram(HINSTANCE instance);

}  // namespace vistrel
