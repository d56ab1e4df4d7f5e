#include "common/Delay_win.h"

#include <windows.h>
#include <timeapi.h>

namespace vistrel {

void Delay(int milliseconds) {
  // Kept until the process ends, which gives the resolution back.
  static const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)fineTimer;
  Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

}  // namespace vistrel
