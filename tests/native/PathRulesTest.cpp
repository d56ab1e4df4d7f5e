#include "common/PathRules.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(PathRules, Extension) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\T\Aero.theme)", "theme"},     {R"(C:\T\my theme.theme)", "theme"},
      {R"(C:\T.d\readme)", ""},            {R"(C:\T\.theme)", ""},
      {R"(C:\T\a.b c)", ""},               {R"(C:/T/a.tar.gz)", "gz"},
      {".theme", ""},                      {"a.", ""},
      {R"("C:\T\a.theme" /x)", ""},        {R"(C:\T\a.theme")", "theme"},
      {R"(C:\T\a.the"me)", "the"},         {"", ""},
      {R"(C:\T\Blue.THEME)", "THEME"},     {"x/.jpg", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(PathExtension(path), extension) << path;
}

TEST(PathRules, FileAndFolderParts) {
  struct Case { const char* path; const char* file; const char* folder; };
  const Case cases[] = {
      {R"(C:\Themes\Blue.theme)", "Blue.theme", R"(C:\Themes\)"},
      {R"(C:/Themes/Blue.theme)", "Blue.theme", "C:/Themes/"},
      {R"(C:\Themes/mixed\a.jpg)", "a.jpg", R"(C:\Themes/mixed\)"},
      {"plain.theme", "plain.theme", ""},
      {R"("C:\Program Files\x.theme")", "x.theme", R"(C:\Program Files\)"},
      // Only the leading quote is special: a separator in trailing text still counts.
      {R"("C:\x.exe" /arg)", "arg", R"(C:\x.exe" /)"},
      {R"(C:\a|D:\b\c)", "c", R"(C:\)"},
      {R"(C:\Folder\)", "", R"(C:\Folder\)"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFilePart(c.path), c.file) << c.path;
    EXPECT_EQ(PathFolderPart(c.path), c.folder) << c.path;
  }
}

TEST(PathRules, BaseNameDropsExtensionOrLastCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"Blue.msstyles", "Blue"}, {"a.b.jpg", "a.b"},   {"<Kein Bild>!", "<Kein Bild>"},
      {"Plain", "Plai"},         {"x", ""},            {"", ""},
      {".theme", ".them"},       {"a.", "a"},          {"a b.c d", "a b.c "},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(BaseName(name), base) << name;
}

TEST(PathRules, KindOfThemeFileGoesByExtensionInAnyCase) {
  const std::pair<const char*, ThemeFileKind> cases[] = {
      {R"(C:\T\Blue.THEME)", ThemeFileKind::Theme},       {R"(C:\T\Blue.themepack)", ThemeFileKind::Pack},
      {R"(C:\T\Blue.DeskThemePack)", ThemeFileKind::Pack}, {R"(C:\T\Blue.theme.bak)", ThemeFileKind::Other},
      {R"(C:\T.themepack\Blue)", ThemeFileKind::Other},    {R"(C:\T\.theme)", ThemeFileKind::Other},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(KindOfThemeFile(path), kind) << path;
}

}  // namespace
}  // namespace vistrel
