#pragma once
// The rotation step: moving the next theme's wallpaper list text on by one position and
// recording the change in the settings file.
//
// A wallpaper list text is "path1*path2*...*pathN*position": count = the number of "*", path k
// lies between the (k-1)-th and the k-th "*", the position is the text after the last "*" (the
// whole text when there is none), read as a decimal number.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/IniFileStorage.h"
#include "launcher/LauncherState.h"

namespace vistrel {

// The position of the text, or 0 when it lies beyond the last path. A negative position is
// returned as it is.
std::int32_t CurrentWallpaperPosition(std::string_view wallpaperList);

// Path n (1-based) of the text; empty when n is below 1 or beyond the last path.
std::string WallpaperAt(std::string_view wallpaperList, std::int64_t n);

// Chooses the next extra wallpaper (ChosenWallpaper, empty after the last path) and gives
// NextWallpaperList its new position; an empty text stays empty and chooses nothing. Only the
// number after the last "*" changes. A path that Windows-1252 cannot express (in a UTF-8 file)
// is not chosen, since Windows would get another name; the position still moves on.
void MoveWallpaperListOn(LauncherState& state);

// MoveWallpaperListOn, then writes into the settings file Day = today and CurrentThemeNumber
// + 1 (in group LastChange, in that order) and the moved text under the next theme's Entry
// key (in group Wallpapers), each only where its group exists. The file is never created and
// no group is added; when it cannot be opened, only the choice in memory is made.
// When the file is no longer what the first read saw (the settings program saved meanwhile),
// `state` is read afresh from it and the step works from that alone: it is left out when the
// new content is not due. False when this sign-in's change is left out, so that no theme is
// applied either.
bool AdvanceRotation(LauncherState& state, IniFileStorage& files, int todayDayOfMonth);

}  // namespace vistrel
