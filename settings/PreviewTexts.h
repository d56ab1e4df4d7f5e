#pragma once
// The captions of the fallback preview picture (UTF-8 here, Windows-1252 in the program).

namespace vistrel::texts {

inline constexpr char kPreviewThemePack[] = "ThemePack";
inline constexpr char kPreviewNoPicture[] = "Ohne Bild";

}  // namespace vistrel::texts
