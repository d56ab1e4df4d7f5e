#pragma once
// Reading a Windows ".theme" file, which the programs never write. Windows writes and applies
// such files in ANSI, UTF-8 (with or without byte-order mark) and UTF-16 (LE or BE, with mark);
// whatever the encoding, the names and values reach the rest of the program as Windows-1252,
// read with the same INI dialect as the settings file. A value that Windows-1252 cannot
// express counts as missing: a look-alike or "?" in its place would name another file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/IniDocument.h"
#include "common/IniFileStorage.h"

namespace vistrel {

// Stands in the decoded text for a character that Windows-1252 cannot express, for malformed
// bytes and for NUL (which would cut the path short at the Windows API). The control character
// SUB never occurs in a file name, so a value holding it is never used.
inline constexpr char kInexpressibleCharacter = '\x1A';

// The file's text as Windows-1252 lines for IniDocument::Parse. UTF-16 needs its byte-order
// mark; UTF-8 is recognised by its mark or, without one, by being well-formed UTF-8 with at
// least one character beyond ASCII; anything else is taken as ANSI bytes.
std::string ThemeFileText(std::string_view bytes);

// Real theme files are a few kilobytes; anything this large is no theme file, and reading it
// whole would only cost time and memory (at sign-in, too).
inline constexpr std::uint64_t kLargestThemeFile = 1024 * 1024;

// The theme file parsed, or nothing when it cannot be opened or read, is larger than
// kLargestThemeFile, or is a theme pack (".themepack", ".deskthemepack": cabinet archives,
// never INI text). The file is held only for the read.
std::optional<IniDocument> ReadThemeFile(IniFileStorage& storage, const std::string& path);

// The value of `key` in the document's current group; nothing when the key (or the group) is
// missing or the value holds a character Windows-1252 cannot express.
std::optional<std::string> ThemeFileValue(const IniDocument& theme, std::string_view key);

}  // namespace vistrel
