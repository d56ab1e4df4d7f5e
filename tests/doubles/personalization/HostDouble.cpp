// Stand-in for the programs that show the personalization window on newer Windows: copied as
// explorer.exe, ApplicationFrameHost.exe and SystemSettings.exe (and under other programs'
// names, for windows that must be left alone). See DoubleWindow.h.
#include <windows.h>

#include <string>

#include "DoubleWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string arguments;
  for (int i = 1; i < __argc; ++i) arguments += std::string(i > 1 ? " " : "") + __argv[i];
  return vistrel::doubles::RunHost(arguments);
}
