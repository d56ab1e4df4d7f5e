#include "common/Delay_win.h"

#include <windows.h>
#include <timeapi.h>

#include "common/SystemLibrary_win.h"

namespace vistrel {

void Delay(int milliseconds) {
  // Kept until the process ends, which gives the resolution back. Without winmm the pauses
  // still last at least what they say.
  static const bool fineTimer = [] {
    auto* beginPeriod = SystemFunction<decltype(timeBeginPeriod)>("winmm.dll", "timeBeginPeriod");
    return beginPeriod && beginPeriod(1) == TIMERR_NOERROR;
  }();
  (void)fineTimer;
  Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

}  // namespace vistrel
