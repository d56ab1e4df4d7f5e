#include "common/Cp1252Text.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(Cp1252Text, CaseMappingFollowsWindows1252) {
  EXPECT_EQ(LowerCaseCp1252("\xC4\xD6\xDC \xC0\xDE \x8A \x8C \x8E \x9F ABC \xD7 \xDF"), "\xE4\xF6\xFC \xE0\xFE \x9A \x9C \x9E \xFF abc \xD7 \xDF");
  EXPECT_EQ(UpperCaseCp1252("\xE4\xF6\xFC \xE0\xFE \x9A \x9C \x9E \xFF abc \xF7 \xDF \xB5"), "\xC4\xD6\xDC \xC0\xDE \x8A \x8C \x8E \x9F ABC \xF7 \xDF \xB5");
  EXPECT_EQ(UpperCaseCp1252("photo.Jpeg"), "PHOTO.JPEG");
}

TEST(Cp1252Text, NamesMatchIgnoringOnlyAsciiCase) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("LastChange", "LASTCHANGE"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Themes", " Themes"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 are not letters
}

TEST(Cp1252Text, Trimming) {
  EXPECT_EQ(TrimBlanks("  a b \t "), "a b \t");
  EXPECT_EQ(TrimBlanks("\t x \t"), "\t x \t");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanksAndTabs(" \t a b\t "), "a b");
  EXPECT_EQ(TrimTrailingBlanksAndTabs(" a \t"), " a");
}

TEST(Cp1252Text, ParseDecimal) {
  struct Case { const char* text; std::int32_t value; };
  const Case cases[] = {
      {"3", 3},       {"3 and more", 3}, {"", 0},           {"abc", 0},
      {" \t-12x", -12}, {"+7", 7},       {"- 5", 0},        {"--5", 0},
      {"007", 7},     {"2147483647", 2147483647},            {"-2147483648", INT32_MIN},
      {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vistrel
