#pragma once
// The settings file's name, groups and keys, as both programs read and write them.
#include <cstdint>
#include <string>

namespace vistrel::settings {

inline constexpr char kFileName[] = "Vistrel.ini";

inline constexpr char kWindowsStartUp[] = "WindowsStartUp";
inline constexpr char kPlayStartSound[] = "PlayStartSound";
inline constexpr char kRotation[] = "Rotation";
inline constexpr char kStepWide[] = "StepWide";
inline constexpr char kLastChange[] = "LastChange";
inline constexpr char kDay[] = "Day";
inline constexpr char kCurrentThemeNumber[] = "CurrentThemeNumber";
inline constexpr char kThemes[] = "Themes";
inline constexpr char kWallpapers[] = "Wallpapers";

// The key of list entry `index` in Themes and Wallpapers: Entry0, Entry12, Entry-1.
inline std::string EntryKey(std::int64_t index) { return "Entry" + std::to_string(index); }

}  // namespace vistrel::settings
