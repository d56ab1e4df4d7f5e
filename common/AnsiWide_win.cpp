#include "common/AnsiWide_win.h"

#include <windows.h>

#include "common/Cp1252.h"

namespace vistrel {

std::wstring WideFromAnsi(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> AnsiFromWide(std::wstring_view text) {
  // WCHAR is UTF-16 on Windows.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::optional<std::string> ansi =
      Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
  // Where the ANSI code page is not Windows-1252 (a Japanese system), the bytes would name
  // another file there.
  if (!ansi || WideFromAnsi(*ansi) != text) return std::nullopt;
  return ansi;
}

}  // namespace vistrel
