#pragma once
// What the settings program reads out of a ".theme" file: the wallpaper it sets (for the
// preview and the wallpaper dialog) and the name of its visual style (for the status bar).
// The style name of a theme pack comes from the ".theme" file inside it; its wallpaper lies
// inside the pack, where only the preview reads it (image/ThemePack.h), so ReadThemeWallpaper
// gives the empty text for a pack. Each read opens the file, reads one key and closes it
// again; the file's encoding is ReadThemeFile's business.
#include <functional>
#include <optional>
#include <string>

#include "common/IniFileStorage.h"

namespace vistrel {

// Expands the references of a path read from a theme file (ExpandThemeFilePath).
using ExpandText = std::function<std::string(const std::string&)>;

// The theme's wallpaper path with its references expanded, or the empty text when the path
// is not a ".theme" file (any case), cannot be opened, or names no wallpaper (group
// "Control Panel\Desktop", key "Wallpaper"; only the first group of that name is read). The
// theme path itself is opened as it is: callers expand it first where it may hold references.
std::string ReadThemeWallpaper(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand);

// The base name of the file part of the theme's visual style (group "VisualStyles", key
// "Path", references expanded), or "<Unbekannt>" when the path is neither a ".theme" file nor
// a theme pack holding one, cannot be opened, or lacks the group or key. An empty value gives the empty text; a style file
// without extension loses its last character ("C:\Styles\Plain" gives "Plai").
std::string ReadVisualStyleName(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand);

// The same name from the bytes of a theme file that the preview's worker has already read (a
// ".theme" file, or the one it took out of a pack: ReadPackPreview in image/ThemePack.h), so the
// window's thread never reads either: "<Unbekannt>" when nothing readable was there.
std::string VisualStyleNameOfThemeFile(const std::optional<std::string>& themeFile, const ExpandText& expand);
inline std::string VisualStyleNameOfPackTheme(const std::optional<std::string>& themeFile, const ExpandText& expand) {
  return VisualStyleNameOfThemeFile(themeFile, expand);
}

// The wallpaper path, references expanded, from the bytes of a ".theme" file read elsewhere; as
// ReadThemeWallpaper, the empty text when nothing was read or it names no wallpaper.
std::string ThemeWallpaperOf(const std::optional<std::string>& themeFile, const ExpandText& expand);

}  // namespace vistrel
