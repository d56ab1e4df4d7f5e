#include "common/ThemeFile.h"

#include "common/Cp1252Text.h"
#include "common/Cp1252.h"
#include "common/PathRules.h"
#include "common/PathText.h"

namespace vistrel {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kMalformed = 0xFFFFFFFF;

void AppendCodePoint(std::string& out, char32_t c) {
  const std::optional<char> byte = c == 0 || c == kMalformed ? std::nullopt : CodePointToCp1252(c);
  out += byte ? *byte : kInexpressibleCharacter;
}

// The code point that starts at `i`; kMalformed (one byte) for a stray, overlong, surrogate or
// cut-off sequence.
char32_t NextUtf8(std::string_view text, std::size_t& i) { return NextUtf8CodePoint(text, i).value_or(kMalformed); }

bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, i);
    if (c == kMalformed) return false;
    beyondAscii = beyondAscii || c >= 0x80;
  }
  return beyondAscii;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendCodePoint(out, NextUtf8(text, i));
  return out;
}

// A character beyond the basic plane is never in Windows-1252: AppendCodePoint marks it.
std::string FromUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() / 2);
  std::size_t i = 0;
  while (i + 1 < text.size()) AppendCodePoint(out, NextUtf16CodePoint(text, i, bigEndian).value_or(kMalformed));
  if (i < text.size()) AppendCodePoint(out, kMalformed);  // an odd last byte
  return out;
}

std::string FromCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\0') c = kInexpressibleCharacter;
  }
  return out;
}

}  // namespace

std::string ThemeFileText(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with(kUtf16LeMark)) {
    text = FromUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with(kUtf16BeMark)) {
    text = FromUtf16(bytes.substr(2), true);
  } else if (bytes.starts_with(kUtf8Mark)) {
    text = FromUtf8(bytes.substr(3));
  } else if (IsUtf8BeyondAscii(bytes)) {
    text = FromUtf8(bytes);
  } else {
    return FromCp1252(bytes);
  }
  // Decoded text that starts with the bytes of the UTF-8 mark ("ï»¿") must not be taken for
  // one by the parser; an empty first line keeps them apart and changes nothing.
  if (text.starts_with(kUtf8Mark)) text.insert(0, "\r\n");
  return text;
}

std::optional<IniDocument> ReadThemeFile(IniFileStorage& storage, const std::string& path) {
  if (path.empty() || !IsPathText(path) || KindOfThemeFile(path) == ThemeFileKind::Pack) return std::nullopt;
  IniFileStorage::Opened opened = storage.OpenExisting(path);
  std::string bytes;
  if (!opened.file || !opened.file->ReadAllUpTo(bytes, kLargestThemeFile)) return std::nullopt;
  return IniDocument::Parse(ThemeFileText(bytes));
}

std::optional<std::string> ThemeFileValue(const IniDocument& theme, std::string_view key) {
  std::string value = theme.ReadText(key, std::string_view(&kInexpressibleCharacter, 1));
  if (value.find(kInexpressibleCharacter) != std::string::npos || !IsPathText(value)) return std::nullopt;
  return value;
}

}  // namespace vistrel
