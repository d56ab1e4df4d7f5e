#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace vistrel {

// The top-level windows there are now, sorted, to tell later which ones were there before.
std::vector<HWND> ExistingTopLevelWindows();

// One look over the top-level windows: the one that ChoosePersonalizationWindow takes, or null.
// `existing` is what ExistingTopLevelWindows gave before the start.
HWND FindPersonalizationWindow(int osVersionCode, std::int64_t programId,
                               const std::vector<HWND>& existing);

}  // namespace vistrel
