#include <windows.h>

#include "launcher/Launcher_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return vistrel::RunLauncher(); }
