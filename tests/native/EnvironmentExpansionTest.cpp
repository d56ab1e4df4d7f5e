#include "common/EnvironmentExpansion.h"

#include <gtest/gtest.h>

#include <map>

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

// A case-insensitive environment, as the platform's look-up is.
EnvironmentLookup Environment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) {
    for (const auto& [key, value] : vars) {
      if (UpperCaseCp1252(key) == UpperCaseCp1252(name)) return value;
    }
    return std::string();
  };
}

const EnvironmentLookup kExamples = Environment({
    {"SystemRoot", "C:\\Windows"}, {"THEMES", "D:\\Themes"}, {"A", "50%"}, {"B", "x"},
    {"P", "%THEMES%"}, {"V\xC4", "50%"}, {"EMPTY", ""},
});

TEST(ExpandEnvironmentText, Examples) {
  struct Case { const char* input; const char* result; };
  const Case cases[] = {
      {"%SystemRoot%\\System32\\rundll32.exe", "C:\\Windows\\System32\\rundll32.exe"},
      {"%systemroot%\\a;%SYSTEMROOT%\\b", "C:\\Windows\\a;C:\\Windows\\b"},
      {"%NOSUCHVAR%\\a.theme", "\\a.theme"},
      {"  %THEMES%  ", "D:\\Themes"},
      {"\t%B%\t", "\tx\t"},
      {"100%", "100%"},
      {"a%%b", "a%%b"},
      {"%%THEMES%", "%%THEMES%"},
      {"50% of %THEMES%", "50THEMES%"},
      {"%THEMES%%%", "D:\\Themes%%"},
      {"%A%%B%", "50%%B%"},
      {"%P%\\x.theme", "D:\\Themes\\x.theme"},
      {"%B%%B%%b%", "xxx"},
      {"%a b%c", "c"},
      {"", ""},
      {"   ", ""},
      {" no reference ", "no reference"},
      {"%EMPTY%x", "x"},
      // Only A to Z ignore case in the replacement: "%V\xE4%" is not replaced along with
      // "%v\xC4%", so the percent sign of the value pairs with the one after it.
      {"%v\xC4%;%V\xE4%", "50V\xE4%"},
      // The scan runs left to right without overlap: "%B%B%" holds one reference.
      {"%B%B%", "xB%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandEnvironmentText(c.input, kExamples), c.result) << '"' << c.input << '"';
  }
}

// A value that names itself, directly or through another variable, must neither hang nor
// grow without end: the text reached at the bound comes back, trimmed.
TEST(ExpandEnvironmentText, SelfReferenceEndsAtTheBound) {
  const EnvironmentLookup loops = Environment({
      {"SELF", "%SELF%"}, {"PING", "%PONG%"}, {"PONG", "%PING%"},
      {"GROW", "ab%GROW%"}, {"DOUBLE", "%DOUBLE%%DOUBLE%"}, {"WIDE", " %WIDE% "},
  });
  EXPECT_EQ(ExpandEnvironmentText("%SELF%", loops), "%SELF%");
  const std::string pingPong = ExpandEnvironmentText("%PING%", loops);
  EXPECT_TRUE(pingPong == "%PING%" || pingPong == "%PONG%") << pingPong;

  // One reference more with every pass, until the pass bound.
  const std::string grown = ExpandEnvironmentText("<%GROW%>", loops);
  std::string expected = "<";
  for (int i = 0; i < kMaxExpansionPasses; ++i) expected += "ab";
  EXPECT_EQ(grown, expected + "%GROW%>");

  // Twice as long with every pass, until the next pass would pass the length bound.
  const std::string doubled = ExpandEnvironmentText("%DOUBLE%", loops);
  EXPECT_LE(doubled.size(), 8 + kMaxExpansionGrowth);
  EXPECT_GT(doubled.size() * 2, kMaxExpansionGrowth);
  std::string copies;
  while (copies.size() < doubled.size()) copies += "%DOUBLE%";
  EXPECT_EQ(doubled, copies);

  // The text reached is trimmed like any other result.
  const std::string wide = ExpandEnvironmentText("%WIDE%", loops);
  EXPECT_EQ(wide.front(), '%');
  EXPECT_EQ(wide.back(), '%');
}

}  // namespace
}  // namespace vistrel
