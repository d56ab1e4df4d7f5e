#pragma once
// Names inside a theme pack, in Unicode. Windows makes packs with entry names in UTF-8 and
// theme files in UTF-16, so a picture named in Greek or Cyrillic must be found although the
// programs' own texts are Windows-1252. These texts stay inside the pack reading: nothing here
// reaches the settings file or the Windows API.
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// A cabinet entry's stored name as UTF-8: a name flagged as UTF-8 as it is (a malformed byte
// becomes U+FFFD), any other as Windows-1252, the code page the programs speak.
std::string CabinetNameAsUtf8(std::string_view stored, bool utf8Flag);

// A theme file's bytes as UTF-8 text for IniDocument: UTF-16 with its byte-order mark (either
// order), UTF-8 with its mark or, without one, when it is well-formed; anything else as
// Windows-1252, as ThemeFileText (common/ThemeFile.h) tells them apart. NUL becomes U+FFFD.
std::string ThemeTextAsUtf8(std::string_view bytes);

// A path as compared inside a pack: its characters, "/" taken as "\", letters of the Latin,
// Greek and Cyrillic alphabets in lower case, so that names match without regard to case as
// Windows matches file names.
std::u32string FoldedPath(std::string_view utf8);

// The part of a folded wallpaper path that lies under the pack's root folder: what follows
// "%themedir%", what follows the theme's own folder in "...\microsoft\windows\themes\<name>\"
// (where Windows puts an installed pack), or a relative path as it is. Nothing for any other
// absolute path.
std::optional<std::u32string> PathUnderPackRoot(std::u32string_view folded);

// What follows the last "\".
std::u32string_view FileNameOf(std::u32string_view folded);

}  // namespace vistrel
