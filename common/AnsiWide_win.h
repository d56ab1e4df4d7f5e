#pragma once
// Between the program's Windows-1252 text and the wide text of the "W" functions that return
// file names. A name comes back only when its 8-bit form names the same file again through
// the ANSI functions: no best fit ("ő" as "o" would name another file), no "?".
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The text as the ANSI functions read it (the ANSI code page).
std::wstring WideFromAnsi(std::string_view text);

// The exact Windows-1252 form of a wide name, or nothing when there is none, or when the
// ANSI code page would read it back as another name.
std::optional<std::string> AnsiFromWide(std::wstring_view text);

}  // namespace vistrel
