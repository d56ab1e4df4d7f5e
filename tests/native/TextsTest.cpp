#include "common/Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

// The sources are UTF-8, the ANSI API wants Windows-1252: ö must arrive as the single byte F6.
TEST(Texts, ReachTheAnsiApiAsWindows1252) {
  const std::string expected =
      "Windows XP oder h\xF6"
      "her wird ben\xF6tigt!";
  EXPECT_EQ(std::string(texts::kWindowsTooOld), expected);
  EXPECT_EQ(std::string(texts::kInfoCaption), "Info");
}

}  // namespace
}  // namespace vistrel
