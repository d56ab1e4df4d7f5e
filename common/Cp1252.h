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

// The code point of the UTF-8 sequence that starts at `i`, moving `i` past it; a stray, overlong,
// surrogate or cut-off sequence gives nothing and moves `i` on by one byte.
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& i);
std::u16string Cp1252ToUtf16(std::string_view text);

// Nothing when the input is malformed (stray or overlong bytes, unpaired surrogates) or holds a
// character that Windows-1252 lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);
std::optional<std::string> Utf16ToCp1252(std::u16string_view utf16);

}  // namespace vistrel
