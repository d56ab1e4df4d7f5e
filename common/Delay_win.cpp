#include "common/Delay_win.h"

#include <windows.h>
#include <timeapi.h>

#include "common/SystemLibrary_win.h"

namespace vistrel {
namespace {

void UseFineTimer() {
  // Kept until the process ends, which gives the resolution back. Without winmm the pauses
  // still last at least what they say.
  static const bool fineTimer = [] {
    auto* beginPeriod = SystemFunction<decltype(timeBeginPeriod)>("winmm.dll", "timeBeginPeriod");
    return beginPeriod && beginPeriod(1) == TIMERR_NOERROR;
  }();
  (void)fineTimer;
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
         message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE || message == WM_INPUT;
}

}  // namespace

void Delay(int milliseconds) {
  UseFineTimer();
  Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

void DelayServingWindows(int milliseconds) {
  UseFineTimer();
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const long long length = milliseconds > 0 ? milliseconds : 0;
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    MSG message;
    // Messages sent from other threads are handled inside PeekMessage itself.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(message.wParam);
      } else if (!IsInput(message.message)) {
        DispatchMessageW(&message);
      }
    }
    QueryPerformanceCounter(&now);
    const long long waited = (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    if (waited >= length) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(length - waited), QS_ALLINPUT);
  }
  if (quit) PostQuitMessage(quitCode);
}

}  // namespace vistrel
