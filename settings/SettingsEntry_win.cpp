#include <windows.h>

#include "settings/SettingsProgram_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return vistrel::RunSettingsProgram(instance);
}
