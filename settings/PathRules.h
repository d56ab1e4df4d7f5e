#pragma once
// How the settings program takes a path apart. Separators are "\" and "/". These rules are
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

}  // namespace vistrel
