#pragma once
// The text formats of the Windows open-file dialog, kept apart from the dialog itself.
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// "Name|pattern|Name|pattern" as the dialog wants it: each part ended by a NUL, and one more
// NUL at the end.
std::string FileDialogFilter(std::string_view text);

// The full paths in the dialog's result buffer. One file gives its full path followed by NUL;
// several give the folder, NUL, then each file name followed by NUL; the list ends with an
// extra NUL. `buffer` may be longer; the end of the list is found by the double NUL.
std::vector<std::string> SplitOpenFileNames(std::string_view buffer);
// The same for the wide result of GetOpenFileNameW.
std::vector<std::u16string> SplitOpenFileNames(std::u16string_view buffer);

}  // namespace vistrel
