#include <windows.h>

#include "common/SystemLibrary_win.h"
#include "launcher/Launcher_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vistrel::RestrictDllSearchPath();
  return vistrel::RunLauncher();
}
