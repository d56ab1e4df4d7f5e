#include "common/Cp1252Wide_win.h"

#include <windows.h>

#include "common/Cp1252.h"

namespace vistrel {

// WCHAR is UTF-16 on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideFromCp1252(std::string_view text) {
  const std::u16string wide = Cp1252ToUtf16(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::optional<std::string> Cp1252FromWide(std::wstring_view text) {
  return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string ComparableCp1252FromWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t unit : text) out += CodePointToCp1252(static_cast<char16_t>(unit)).value_or('\x1A');
  return out;
}

std::optional<std::string> Cp1252PathFromWide(std::wstring_view path) {
  if (std::optional<std::string> exact = Cp1252FromWide(path)) return exact;
  const std::wstring full(path);
  const DWORD size = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring shortPath(size, L'\0');
  const DWORD length = GetShortPathNameW(full.c_str(), shortPath.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  shortPath.resize(length);
  return Cp1252FromWide(shortPath);
}

}  // namespace vistrel
