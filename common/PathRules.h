#pragma once
// How the programs take a path apart, and what kind of theme file a path names. Separators are "\" and "/". These rules are
// deliberately literal (see the examples in the tests): the wallpaper dialog relies on the
// base name dropping the last character of a name without extension.
#include <string>
#include <string_view>

namespace vistrel {

// Text after the last "." when that dot comes before any blank or separator (scanning from the
// end), is not the first character and does not directly follow a separator; it stops at a
// double quote. Otherwise empty. "C:\T\Aero.theme" -> "theme", "C:\T\a.b c" -> "".
std::string PathExtension(std::string_view path);

// Text after the last separator (the whole path without one), ignoring a leading double
// quote and ending before the next double quote.
std::string PathFilePart(std::string_view path);

// Text up to and including the last separator, or empty; a leading double quote is skipped
// and only the text before the first "|" is looked at.
std::string PathFolderPart(std::string_view path);

// The first (length - length of extension - 1) characters of a file name: "a.b.jpg" -> "a.b",
// "<Kein Bild>!" -> "<Kein Bild>", a name of one character or none -> "".
std::string BaseName(std::string_view fileName);

// What a theme list entry is, by its extension in any case: a ".theme" file (INI text), a
// theme pack (".themepack", ".deskthemepack": a cabinet archive holding a ".theme" file and its
// pictures), or anything else.
enum class ThemeFileKind { Theme, Pack, Other };
ThemeFileKind KindOfThemeFile(std::string_view path);

}  // namespace vistrel
