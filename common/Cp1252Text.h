#pragma once
// Small text rules shared by both programs. Text is Windows-1252 bytes throughout.
#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The case mapping of code page 1252 (what CharLowerA/CharUpperA do on a Windows-1252 system):
// ASCII letters, the accented Latin letters, and Š Œ Ž Ÿ. ß and µ have no partner and stay.
char Cp1252ToLower(char c);
char Cp1252ToUpper(char c);
std::string LowerCaseCp1252(std::string_view text);
std::string UpperCaseCp1252(std::string_view text);

// Names in settings and theme files and environment references match without regard to the
// case of A to Z only; every other byte must be equal.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Removes blanks (character 32 only) from both ends.
std::string TrimBlanks(std::string_view text);
// Removes blanks and tabs from both ends / from the end only.
std::string TrimBlanksAndTabs(std::string_view text);
std::string TrimTrailingBlanksAndTabs(std::string_view text);

// Reads a decimal integer the way every number of the system is read: leading blanks and tabs,
// one optional sign, then digits up to the first other character. No digits give 0. Values
// beyond 32 bits are clamped to the nearest 32-bit value rather than wrapped.
std::int32_t ParseDecimal(std::string_view text);

}  // namespace vistrel
