#include "common/Cp1252.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Narrow literals are compiled to Windows-1252; UTF-8 input is written as u8 literals.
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

}  // namespace
}  // namespace vistrel
