#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

// Windows-1252 input is written as escapes, UTF-8 input as u8 literals.
std::string Utf8(std::u8string_view text) { return {text.begin(), text.end()}; }

TEST(Cp1252Test, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(Cp1252Test, Utf8CharactersOfTheCodePageMapToTheirBytes) {
  // € – „ “ ” … Š Ž œ Ÿ ü ß
  EXPECT_EQ(Utf8ToCp1252(Utf8(u8"\u20AC\u2013\u201E\u201C\u201D\u2026\u0160\u017D\u0153\u0178\u00FC\u00DF")),
            "\x80\x96\x84\x93\x94\x85\x8A\x8E\x9C\x9F\xFC\xDF");
  EXPECT_EQ(Utf8ToCp1252(Utf8(u8"C:\\Bilder\\Gr\u00FC\u00DFe.jpg")), "C:\\Bilder\\Gr\xFC\xDF" "e.jpg");
}

TEST(Cp1252Test, TextTheCodePageCannotHoldIsRefusedNotApproximated) {
  const std::string refused[] = {
      Utf8(u8"C:\\\u03A9mega.jpg"),  // Greek capital omega: no byte, and no "O" look-alike either
      Utf8(u8"\u0151.theme"),        // o with double acute: best fit would give "o"
      Utf8(u8"\U0001F600"),          // outside the basic plane
      std::string("\xC3"),                // cut-off sequence
      std::string("\x80"),                // stray continuation byte
      std::string("\xC0\xAF"),            // overlong "/"
      std::string("\xE0\x80\xAF"),        // overlong "/", three bytes
      std::string("\xED\xA0\x80"),        // an encoded surrogate
      std::string("\xF5\x80\x80\x80"),    // beyond U+10FFFF
  };
  for (const std::string& text : refused) EXPECT_EQ(Utf8ToCp1252(text), std::nullopt) << text;

  EXPECT_EQ(Utf16ToCp1252(u"\u03A9mega"), std::nullopt);
  EXPECT_EQ(Utf16ToCp1252(u"\xD83D\xDE00"), std::nullopt);  // a surrogate pair
  EXPECT_EQ(Utf16ToCp1252(u"\xD83D"), std::nullopt);
  EXPECT_EQ(Utf16ToCp1252(u"Gr\u00FC\u00DF\u20AC"), "Gr\xFC\xDF\x80");
}

// Both halves of the UTF-16 readers: units and pairs in either byte order, and the units that
// stand for no character.
TEST(Cp1252Test, Utf16UnitsAndPairsAreReadInEitherByteOrder) {
  struct Case {
    const char* what;
    std::string bytes;  // little-endian
    std::vector<std::optional<char32_t>> expected;
  };
  const std::vector<Case> cases = {
      {"plain units", std::string("A\0\xE4\0\xAC\x20", 6), {U'A', U'\u00E4', U'\u20AC'}},
      {"a pair", std::string("\x3D\xD8\x00\xDE", 4), {U'\U0001F600'}},
      {"a lone low surrogate", std::string("\x00\xDEx\0", 4), {std::nullopt, U'x'}},
      {"a high surrogate before a plain unit", std::string("\x3D\xD8y\0", 4), {std::nullopt, U'y'}},
      {"a high surrogate at the end", std::string("z\0\x3D\xD8", 4), {U'z', std::nullopt}},
      {"a high surrogate before an odd byte", std::string("\x3D\xD8\x00", 3), {std::nullopt}},
  };
  for (const Case& c : cases) {
    for (const bool bigEndian : {false, true}) {
      std::string bytes = c.bytes;
      if (bigEndian) {
        for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) std::swap(bytes[k], bytes[k + 1]);
      }
      std::vector<std::optional<char32_t>> read;
      for (std::size_t i = 0; i + 1 < bytes.size();) read.push_back(NextUtf16CodePoint(bytes, i, bigEndian));
      EXPECT_EQ(read, c.expected) << c.what << (bigEndian ? ", big-endian" : ", little-endian");
    }
  }
}

TEST(Cp1252Test, Utf8IsWrittenForEveryLengthAndNeverForASurrogate) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'\0', std::string(1, '\0')}, {U'A', "A"},           {U'\u00E4', "\xC3\xA4"},
      {U'\u20AC', "\xE2\x82\xAC"},   {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [codePoint, expected] : cases) {
    std::string out;
    AppendUtf8(out, codePoint);
    EXPECT_EQ(out, expected) << std::hex << static_cast<unsigned long>(codePoint);
  }
}

}  // namespace
}  // namespace vistrel
