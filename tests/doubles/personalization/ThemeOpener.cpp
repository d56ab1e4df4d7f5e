// Stand-in for the default action of ".theme" files: registered as `"ThemeOpenerDouble.exe" "%1"`.
#include <windows.h>
#include <shellapi.h>

#include "DoubleWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The wide arguments: the 8-bit ones would come in the stand-in's own code page.
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  vistrel::doubles::RunPersonalizationWindow(arguments && count > 1 ? vistrel::doubles::Cp1252Text(arguments[1]) : "");
  LocalFree(arguments);
  return 0;
}
