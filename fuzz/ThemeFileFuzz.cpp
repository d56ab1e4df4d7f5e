// Arbitrary bytes as a theme file, in whatever encoding they look like. Beyond "no crash, no
// sanitizer report":
// - the decoded text holds no NUL (a value could not be cut short on its way to Windows);
// - a text of plain ASCII without a byte-order mark is taken as it is;
// - every value that is handed out is free of the mark for what cannot be expressed, and the
//   decoded text parses without being taken for UTF-8 once more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ThemeFile.h"

using namespace vistrel;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsPlainAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = ThemeFileText(bytes);
  Check(text.find('\0') == std::string::npos);
  if (IsPlainAscii(bytes) && !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF")) Check(text == bytes);

  IniDocument theme = IniDocument::Parse(text);
  Check(theme.TextEncoding() == IniDocument::Encoding::Cp1252);
  for (const char* group : {"Control Panel\\Desktop", "VisualStyles", "A"}) {
    if (!theme.SelectGroup(group)) continue;
    for (const char* key : {"Wallpaper", "Path", "DefaultValue", "B"}) {
      if (const auto value = ThemeFileValue(theme, key)) Check(value->find(kInexpressibleCharacter) == std::string::npos);
    }
  }
  return 0;
}
