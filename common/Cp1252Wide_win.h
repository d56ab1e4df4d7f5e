#pragma once
// Between the program's Windows-1252 text and the UTF-16 of the wide ("W") functions, exact both
// ways and whatever the system's code page is: every text crosses into Windows here. Through the
// ANSI functions the same bytes would be read in the system's code page ("ü" as "ь" on a Russian
// system), so that a path named another file there.
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The text as Windows-1252 reads it; every byte has its character.
std::wstring WideFromCp1252(std::string_view text);

// The exact Windows-1252 form of a wide text, or nothing when it holds a character that
// Windows-1252 lacks: no best fit ("ő" as "o" would name another file), no "?".
std::optional<std::string> Cp1252FromWide(std::wstring_view text);

// The same for a path that Windows hands out (a user's profile folder, the program's folder):
// where its name holds such a character (a profile named in Cyrillic), the short 8.3 form of
// the existing path, which Windows makes of plain letters, names the same place.
std::optional<std::string> Cp1252PathFromWide(std::wstring_view path);

// Another program's text (a window title, a class name) that is only compared, never handed
// back to Windows: a character that Windows-1252 lacks becomes the control character SUB (1A),
// so that a Russian title stays a title and equals no German one.
std::string ComparableCp1252FromWide(std::wstring_view text);

}  // namespace vistrel
