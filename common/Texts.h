#pragma once
// Texts shown to the user. This file is UTF-8; the compiler turns the literals into
// Windows-1252 bytes, which is what the ANSI API expects.

namespace vistrel::texts {

inline constexpr char kInfoCaption[] = "Info";
inline constexpr char kWindowsTooOld[] = "Windows XP oder höher wird benötigt!";

}  // namespace vistrel::texts
