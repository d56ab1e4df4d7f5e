/*
 * Starts the settings program after restricting where DLLs are loaded from.
 */
#include <windows.h>

#include "common/SystemLibrary_win.h"
#include "settings/SettingsProgram_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vistrel::RestrictDllSearchPath();
  return vistrel::RunSettingsProgram(instance);
}
