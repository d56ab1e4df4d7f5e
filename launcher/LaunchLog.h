#pragma once
// The launcher's record of its runs: one line per run in Vistrel_Launch.log beside the settings
// file, so that a user whose theme did not change at sign-in can see why. The file is UTF-8 with
// a byte-order mark (Notepad then shows every name), keeps the last kLaunchLogRuns lines, and is
// replaced whole through a temporary file, so that a run ended by force leaves the old log or
// the new one. Writing it never changes what the run does: a log that cannot be written is left.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/IniFileStorage.h"

namespace vistrel {

inline constexpr char kLaunchLogFileName[] = "Vistrel_Launch.log";
inline constexpr int kLaunchLogRuns = 200;
// A longer file is not read (the run's line still starts a new log): the launcher never spends
// its sign-in on a log someone filled.
inline constexpr std::uint64_t kLaunchLogReadLimit = 1024 * 1024;

// What one run did, filled as it goes. Texts are Windows-1252, as everywhere in the programs.
struct LaunchRecord {
  std::string time;  // local time of the start, "2026-12-13 07:45:12"
  bool settingsRead = false;
  // The settings file is there but could not be read: nothing was done.
  FileFault settingsFault = FileFault::None;
  // The due test's inputs and result, once the settings were read.
  int lastChangeDay = 0;
  int interval = 0;
  int today = 0;
  bool due = false;
  // A due change that was left out, and why (the settings program saved meanwhile, or the file
  // could not be written).
  std::string changeLeftOut;
  // Themes passed over because they cannot be handed to Windows, each with why.
  std::string themesPassedOver;
  std::string themeHandedOver;   // empty when none was
  std::string noThemeReason;     // why none was, when the change was due
  // What Windows did with it.
  std::optional<std::uint32_t> startError;  // the start failed with this Windows error code
  bool windowFound = false;
  std::optional<std::int64_t> hiddenAfterMilliseconds;  // from the hand-over
  bool windowClosed = false;
  std::string wallpaper;  // the extra wallpaper set after the theme
  std::string logonSound;  // the sound file played, when asked for
  bool logonSoundAsked = false;
};

// The record as one line of UTF-8 text, without its line end.
std::string FormatLaunchLine(const LaunchRecord& record);

// The log's new bytes: a byte-order mark, then the lines of `previous` (the old file, with or
// without its mark), of which at most kLaunchLogRuns - 1 are kept, the oldest leaving first,
// then `line`, each ending in CR LF.
std::string AppendLaunchLine(std::string_view previous, std::string_view line);

// Appends the run's line to the log in `directory` (ending in a backslash). False when the log
// could not be written; nothing else is touched then.
bool WriteLaunchLog(IniFileStorage& files, const std::string& directory, const LaunchRecord& record);

}  // namespace vistrel
