#pragma once
// Whether a text read from a file may be handed to Windows as a path, by either program. A NUL
// ends the text for Windows: "C:\T\Q.exe<NUL>.theme" passes every check made on the whole text
// as a theme file and reaches the shell as "C:\T\Q.exe". No file name holds a character below
// 0x20 either. Such a text names no file: it is treated as a missing one.
#include <string_view>

namespace vistrel {

bool IsPathText(std::string_view text);

}  // namespace vistrel
