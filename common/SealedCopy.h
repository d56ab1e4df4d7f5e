#pragma once
// The copy of a file's new content that lies beside the file while the file itself is written
// in place. A program ended in the middle of that write leaves a file that is neither old nor
// new; the copy then still holds the whole new content, and the next reader puts it in place.
// The copy ends in a seal (a mark, the content's length and a checksum of it), written last:
// a copy cut off anywhere, or a temporary file of an ordinary replacement, has no seal that
// fits, and is never taken for a finished copy.
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// `content` followed by its seal.
std::string SealedCopy(std::string_view content);
// The content of a complete sealed copy; nothing for anything else.
std::optional<std::string> ContentOfSealedCopy(std::string_view copy);

// The name of a file's copy in a folder shared by many files ("Vistrel-<16 hex digits>.copy"):
// the same for every spelling of the path in another letter case.
std::string SpareCopyName(std::string_view path);

}  // namespace vistrel
