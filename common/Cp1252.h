#pragma once
// Windows-1252 and Unicode, exact both ways. The programs' texts are Windows-1252, handed to the
// wide API in UTF-16 (common/Cp1252Wide_win); text that arrives as UTF-8 or UTF-16 (files, wide
// file names) is brought into it here, and what cannot be expressed is reported instead of being
// replaced by "?" or a look-alike, since a look-alike path names another file.
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The character a Windows-1252 byte stands for. The five bytes the code page leaves undefined
// (81 8D 8F 90 9D) stand for U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows maps them,
// so that every byte survives a round trip.
char32_t Cp1252ToCodePoint(char c);
// The byte for a character, or nothing when Windows-1252 has none.
std::optional<char> CodePointToCp1252(char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view text);

// The UTF-8 form of a character; a surrogate or a value beyond U+10FFFF, which no text may hold,
// becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of the UTF-16 unit (or surrogate pair) at byte `i` of `bytes` (two bytes a unit,
// little- or big-endian), moving `i` past it; an unpaired surrogate gives nothing and moves `i`
// on by one unit. `i + 1` must be below the size: an odd last byte is the caller's to judge.
std::optional<char32_t> NextUtf16CodePoint(std::string_view bytes, std::size_t& i, bool bigEndian);

// The code point of the UTF-8 sequence that starts at `i`, moving `i` past it; a stray, overlong,
// surrogate or cut-off sequence gives nothing and moves `i` on by one byte.
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& i);
std::u16string Cp1252ToUtf16(std::string_view text);

// Nothing when the input is malformed (stray or overlong bytes, unpaired surrogates) or holds a
// character that Windows-1252 lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);
std::optional<std::string> Utf16ToCp1252(std::u16string_view utf16);

}  // namespace vistrel
