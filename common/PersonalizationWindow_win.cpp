#include "common/PersonalizationWindow_win.h"

#include "common/ApplyTheme.h"

namespace vistrel {

BOOL CALLBACK MatchPersonalizationWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<PersonalizationSearch*>(lParam);
  char title[1024];
  const int length = GetWindowTextA(window, title, sizeof title);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const WindowFacts facts{std::string_view(title, length > 0 ? static_cast<std::size_t>(length) : 0),
                          IsWindowVisible(window) != FALSE, processId};
  if (!IsPersonalizationWindow(facts, search->osVersionCode, search->programId)) return TRUE;
  search->accepted = window;
  return FALSE;
}

HWND FindPersonalizationWindow(int osVersionCode, std::int64_t programId) {
  PersonalizationSearch search{osVersionCode, programId, nullptr};
  EnumWindows(MatchPersonalizationWindow, reinterpret_cast<LPARAM>(&search));
  return search.accepted;
}

}  // namespace vistrel
