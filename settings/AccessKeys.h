#pragma once
// Access keys: a "&" in a control's text underlines the letter after it, and Alt with that
// letter reaches the control ("&&" stands for one ampersand). The texts are Windows-1252.
#include <string>
#include <string_view>

namespace vistrel {

// The text as the control shows it, without its markers.
std::string ShownText(std::string_view text);
// The access key in upper case, or 0 when the text has none.
char AccessKey(std::string_view text);

}  // namespace vistrel
