#include "image/ThemePackText.h"

#include "common/Cp1252.h"

namespace vistrel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A name can hold no NUL: like every character it cannot hold, it becomes U+FFFD.
void AppendNameCharacter(std::string& out, char32_t c) { AppendUtf8(out, c == 0 ? kReplacement : c); }

std::string Utf8Cleaned(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte != 0 && byte < 0x80) {
      out += static_cast<char>(byte), ++i;  // most of a name: taken as it is
    } else {
      AppendNameCharacter(out, NextUtf8CodePoint(text, i).value_or(kReplacement));
    }
  }
  return out;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!NextUtf8CodePoint(text, i)) return false;
  }
  return true;
}

// As Cp1252ToUtf8, but with NUL made U+FFFD like every character a name cannot hold.
std::string FromCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) AppendNameCharacter(out, Cp1252ToCodePoint(c));
  return out;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i + 1 < bytes.size()) AppendNameCharacter(out, NextUtf16CodePoint(bytes, i, bigEndian).value_or(kReplacement));
  if (i < bytes.size()) AppendNameCharacter(out, kReplacement);  // an odd last byte
  return out;
}

// Lower case for the alphabets of Europe, by the Unicode pairs; other characters as they are.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // final sigma: both are capital sigma
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) return c | 1;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return c % 2 ? c + 1 : c;
  return c;
}

bool StartsWith(std::u32string_view text, std::u32string_view start) {
  return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

}  // namespace

std::string CabinetNameAsUtf8(std::string_view stored, bool utf8Flag) {
  return utf8Flag ? Utf8Cleaned(stored) : FromCp1252(stored);
}

std::string ThemeTextAsUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8Cleaned(bytes.substr(3));
  if (IsWellFormedUtf8(bytes)) return Utf8Cleaned(bytes);  // also NUL, which ASCII may hold
  return FromCp1252(bytes);
}

std::u32string FoldedPath(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Entry names are mostly ASCII: a pack of 65,535 of them is folded in a few milliseconds.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const char32_t c = byte < 0x80 ? (++i, byte) : NextUtf8CodePoint(utf8, i).value_or(kReplacement);
    out += c == U'/' ? U'\\' : FoldCase(c);
  }
  return out;
}

std::optional<std::u32string> PathUnderPackRoot(std::u32string_view folded) {
  constexpr std::u32string_view kThemeDir = U"%themedir%";
  constexpr std::u32string_view kInstalled = U"\\microsoft\\windows\\themes\\";
  std::u32string_view rest = folded;
  if (StartsWith(rest, kThemeDir)) {
    rest.remove_prefix(kThemeDir.size());
  } else if (const std::size_t at = rest.rfind(kInstalled); at != std::u32string_view::npos) {
    rest.remove_prefix(at + kInstalled.size());
    const std::size_t themeFolderEnd = rest.find(U'\\');
    if (themeFolderEnd == std::u32string_view::npos) return std::nullopt;
    rest.remove_prefix(themeFolderEnd + 1);
  } else if (rest.starts_with(U'\\') || rest.starts_with(U'%') || rest.find(U':') != std::u32string_view::npos) {
    return std::nullopt;
  }
  while (rest.starts_with(U'\\')) rest.remove_prefix(1);
  while (rest.starts_with(U".\\")) rest.remove_prefix(2);
  if (rest.empty()) return std::nullopt;
  return std::u32string(rest);
}

std::u32string_view FileNameOf(std::u32string_view folded) {
  const std::size_t slash = folded.rfind(U'\\');
  return slash == std::u32string_view::npos ? folded : folded.substr(slash + 1);
}

}  // namespace vistrel
