#pragma once
// The window of a personalization stand-in, steered by the environment it inherits from the
// program under test:
//   VISTREL_DOUBLE_LOG    file that receives one line per event (none: no log)
//   VISTREL_DOUBLE_TITLE  window title (default "Anpassung")
//   VISTREL_DOUBLE_MODE   "window" (default), "nowindow" (log and end without a window), or
//                         "hung" (open the window, then answer no message for 15 s)
// Log lines: "pid N", "command <command line>", "file <theme path received>", "window <title>",
// "hidden", "WM_CLOSE", "0x0290 13" (any wParam shown in decimal), "end".
#include <string>

namespace vistrel::doubles {

void LogLine(const std::string& line);

// Logs the start and what was received, shows the window and serves it until it is closed (or
// for at most 60 s, so that no stand-in outlives its test by long).
void RunPersonalizationWindow(const std::string& receivedFile);

}  // namespace vistrel::doubles
