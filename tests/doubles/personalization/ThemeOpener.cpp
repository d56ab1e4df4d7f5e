// Stand-in for the default action of ".theme" files: registered as `"ThemeOpenerDouble.exe" "%1"`.
#include <windows.h>

#include <cstdlib>

#include "DoubleWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vistrel::doubles::RunPersonalizationWindow(__argc > 1 ? __argv[1] : "");
  return 0;
}
