#include "settings/ComboBoxFit_win.h"

#include <commctrl.h>

namespace vistrel {
namespace {

int Height(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return static_cast<int>(rect.bottom - rect.top);
}

// The closed height follows the height of the selection field.
void FitClosedHeight(HWND combo, int closedHeight) {
  LRESULT selectionHeight = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 4 && selectionHeight != CB_ERR; ++attempt) {
    const int excess = Height(combo) - closedHeight;
    if (excess == 0 || selectionHeight - excess < 1) break;
    selectionHeight -= excess;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), selectionHeight);
  }
}

}  // namespace

void FitComboBox(HWND combo, int closedHeight, int visibleItems) {
  FitClosedHeight(combo, closedHeight);
  RECT closed{};
  GetWindowRect(combo, &closed);
  SendMessageW(combo, CB_SETMINVISIBLE, visibleItems, 0);
  const int listHeight = visibleItems * static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  int windowHeight = closedHeight + listHeight;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SetWindowPos(combo, nullptr, 0, 0, closed.right - closed.left, windowHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT dropped{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    const int shortBy = closedHeight + listHeight - static_cast<int>(dropped.bottom - dropped.top);
    if (shortBy <= 0) break;
    windowHeight += shortBy;
  }
  // Wine puts a closed height below what the font needs back to that height on resizing;
  // a second fit keeps the drop-down part as it is now.
  FitClosedHeight(combo, closedHeight);
}

}  // namespace vistrel
