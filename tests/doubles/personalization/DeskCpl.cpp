// Stand-in for desk.cpl: the control panel item that rundll32's shell32,Control_RunDLL loads.
#include <windows.h>
#include <cpl.h>

#include <string>

#include "DoubleWindow.h"

extern "C" __declspec(dllexport) LONG CALLBACK CPlApplet(HWND, UINT message, LPARAM lParam1,
                                                          LPARAM lParam2) {
  switch (message) {
    case CPL_INIT: return TRUE;
    case CPL_GETCOUNT: return 1;
    case CPL_INQUIRE: {
      auto* info = reinterpret_cast<CPLINFO*>(lParam2);
      info->idIcon = 0;
      info->idName = 0;
      info->idInfo = 0;
      info->lData = 0;
      return 0;
    }
    case CPL_NEWINQUIRE: {
      auto* info = reinterpret_cast<NEWCPLINFOA*>(lParam2);
      ZeroMemory(info, sizeof *info);
      info->dwSize = sizeof *info;
      lstrcpyA(info->szName, "Anpassung");
      return 0;
    }
    case CPL_STARTWPARMSW:
      vistrel::doubles::RunPersonalizationWindow(
          vistrel::doubles::Cp1252Text(reinterpret_cast<const wchar_t*>(lParam2)));
      return TRUE;  // handled: no CPL_DBLCLK follows
    case CPL_STARTWPARMSA:
      vistrel::doubles::RunPersonalizationWindow(reinterpret_cast<const char*>(lParam2));
      return TRUE;
    case CPL_DBLCLK:
      vistrel::doubles::RunPersonalizationWindow("");
      return 0;
    default:
      (void)lParam1;
      return 0;
  }
}
