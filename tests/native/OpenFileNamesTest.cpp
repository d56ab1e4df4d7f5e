#include "settings/OpenFileNames.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::string_literals;

TEST(OpenFileNames, FilterPartsEndInNulAndTheListInTwo) {
  EXPECT_EQ(FileDialogFilter("Themes|*.theme|All|*.*"), "Themes\0*.theme\0All\0*.*\0\0"s);
}

TEST(OpenFileNames, ResultBufferGivesFullPaths) {
  struct Case { std::string buffer; std::vector<std::string> paths; };
  const Case cases[] = {
      {"C:\\T\\a.theme\0\0garbage"s, {"C:\\T\\a.theme"}},
      {"C:\\T\0a.theme\0b c.themepack\0\0"s, {"C:\\T\\a.theme", "C:\\T\\b c.themepack"}},
      {"C:\\\0a.theme\0b.theme\0\0"s, {"C:\\a.theme", "C:\\b.theme"}},
      {"\0\0"s, {}},
      {""s, {}},
      {"C:\\T\0a.theme"s, {"C:\\T\\a.theme"}},  // a buffer without its final NULs
  };
  for (const Case& c : cases) EXPECT_EQ(SplitOpenFileNames(c.buffer), c.paths);
}

TEST(OpenFileNames, WideResultBufferGivesFullPaths) {
  EXPECT_EQ(SplitOpenFileNames(u"C:\\\u0150rt\0\u0151.theme\0a.theme\0\0"s),
            (std::vector<std::u16string>{u"C:\\\u0150rt\\\u0151.theme", u"C:\\\u0150rt\\a.theme"}));
  EXPECT_EQ(SplitOpenFileNames(u"C:\\T\\\u03A9mega.theme\0\0"s), std::vector<std::u16string>{u"C:\\T\\\u03A9mega.theme"});
  EXPECT_TRUE(SplitOpenFileNames(u""s).empty());
}

}  // namespace
}  // namespace vistrel
