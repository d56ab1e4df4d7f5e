#pragma once
// The window of a personalization stand-in, steered by the environment it inherits from the
// program under test:
//   VISTREL_DOUBLE_LOG    file that receives one line per event (none: no log)
//   VISTREL_DOUBLE_TITLE  window title (default "Anpassung"); "U+8A2D U+5B9A" names the title by
//                         its code points, for titles Windows-1252 cannot hold
//   VISTREL_DOUBLE_MODE   "window" (default), "nowindow" (log and end without a window), or
//                         "hung" (open the window, then answer no message for 15 s)
//   VISTREL_DOUBLE_SHAPE  where the window opens, as Windows shows the personalization window:
//                         "own" (default): in the started stand-in's own process;
//                         "controlpanel": an Explorer window (class CabinetWClass of a program
//                         named explorer.exe), as on Windows 7, 8 and 8.1;
//                         "settings": the Settings app's frame (class ApplicationFrameWindow of
//                         a program named ApplicationFrameHost.exe, holding a core window of a
//                         program named SystemSettings.exe), as on Windows 10 and 11.
//                         The started stand-in then hands over and ends, as the real ones do.
//   VISTREL_DOUBLE_DELAY  milliseconds before the window opens (default 0)
//   VISTREL_DOUBLE_CORE_DELAY  milliseconds between a frame and its core window (default 0)
//   VISTREL_DOUBLE_LOCATION  where the shell's list of open windows says an Explorer window is
//                         (a parsing name; default the control panel's personalization page)
// Log lines: "pid N", "code page N" (the stand-in's own), "command <command line>",
// "file <theme path received>", "window <title>", "hidden", "WM_CLOSE", "0x0290 13" (any wParam shown in decimal), "end".
#include <string>

namespace vistrel::doubles {

void LogLine(const std::string& line);

// What a stand-in received, in Windows-1252 as the tests write their expectations, whatever the
// stand-in's own code page ("?" for what Windows-1252 lacks).
std::string Cp1252Text(const wchar_t* text);

// Logs the start and what was received, shows the window and serves it until it is closed (or
// for at most 60 s, so that no stand-in outlives its test by long).
void RunPersonalizationWindow(const std::string& receivedFile);

// The programs that show the window in another shape (PersonalizationHostDouble.exe, copied
// under the names of the real programs into this folder of the test binaries).
inline constexpr char kHostFolder[] = "hosts\\";

// A host program's work: `arguments` are "window <class> [<framed program>]" (a top-level
// window titled as VISTREL_DOUBLE_TITLE says, with the framed program's core window inside)
// or "core <frame window>" (the core window inside the given frame).
int RunHost(const std::string& arguments);

}  // namespace vistrel::doubles
