#pragma once
#include <windows.h>

#include <cstdint>

namespace vistrel {

// What one look over the top-level windows searches for, and what it found.
struct PersonalizationSearch {
  int osVersionCode = 0;
  std::int64_t programId = -1;
  HWND accepted = nullptr;
};

// The EnumWindows callback; lParam points to a PersonalizationSearch. Stops the enumeration
// (returns FALSE) at the first window that IsPersonalizationWindow accepts and records it.
BOOL CALLBACK MatchPersonalizationWindow(HWND window, LPARAM search);

// One EnumWindows pass; the accepted window or null.
HWND FindPersonalizationWindow(int osVersionCode, std::int64_t programId);

}  // namespace vistrel
