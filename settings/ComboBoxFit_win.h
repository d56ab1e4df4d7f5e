#pragma once
#include <windows.h>

namespace vistrel {

// Gives a drop-down list combo box the closed height of a layout and a drop-down part with
// room for `visibleItems` items. The closed box follows its font and its borders depend on the
// system (Wine also reads back another selection height than it was given), so each step is
// measured and corrected.
void FitComboBox(HWND combo, int closedHeight, int visibleItems);

}  // namespace vistrel
