#pragma once
// Texts shown to the user, as Windows-1252 bytes, which cross into Windows through
// common/Cp1252Wide_win. Letters outside ASCII are written as escapes ("\xFC" for "ü", and a
// literal is split where a hex digit follows: "gr\xF6\xDF" "er"), so that every compiler gives
// the same bytes without a charset flag.

namespace vistrel::texts {

inline constexpr char kInfoCaption[] = "Info";
inline constexpr char kWindowsTooOld[] = "Windows XP oder h\xF6her wird ben\xF6tigt!";

}  // namespace vistrel::texts
