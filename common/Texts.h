#pragma once
// Texts shown to the user. This file is UTF-8; the compiler turns the literals into
// Windows-1252 bytes, which cross into Windows through common/AnsiWide_win.

namespace vistrel::texts {

inline constexpr char kInfoCaption[] = "Info";
inline constexpr char kWindowsTooOld[] = "Windows XP oder höher wird benötigt!";

}  // namespace vistrel::texts
