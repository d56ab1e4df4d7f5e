#include "common/Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

// The sources are UTF-8 and the programs' texts Windows-1252 whatever the compiler: ö must be
// the single byte F6.
TEST(Texts, AreWindows1252Bytes) {
  const std::string expected =
      "Windows XP oder h\xF6"
      "her wird ben\xF6tigt!";
  EXPECT_EQ(std::string(texts::kWindowsTooOld), expected);
  EXPECT_EQ(std::string(texts::kInfoCaption), "Info");
}

}  // namespace
}  // namespace vistrel
