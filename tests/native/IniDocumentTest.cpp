#include "common/IniDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vistrel {
namespace {

constexpr char kMissing[] = "<missing>";

struct ReadCase {
  const char* what;
  std::string text;
  const char* group;  // nullptr: no group selected
  const char* key;
  const char* expected;
};

TEST(IniDocument, ReadingRules) {
  const ReadCase cases[] = {
      {"plain", "[G]\r\nk=v\r\n", "G", "k", "v"},
      {"blanks and tabs around name and value", "[G]\r\n \t k \t= \t v \t\r\n", "G", "k", "v"},
      {"names ignore case", "[themes]\r\nentry0=x\r\n", "THEMES", "Entry0", "x"},
      {"only A-Z fold", "[\xC4rger]\r\nk=v\r\n", "\xE4rger", "k", kMissing},
      {"blanks inside brackets are part of the name", "[ Themes ]\r\nk=v\r\n", "Themes", "k", kMissing},
      {"text after the bracket is ignored", "[G] note\r\nk=v\r\n", "G", "k", "v"},
      {"header without closing bracket", "[G\r\nk=v\r\n", "G", "k", "v"},
      {"further = belong to the value", "[G]\r\nk=a=b\r\n", "G", "k", "a=b"},
      {"quotes and semicolons stay", "[G]\r\nk=\"a;b\" ;c\r\n", "G", "k", "\"a;b\" ;c"},
      {"empty value is no default", "[G]\r\nk=\r\n", "G", "k", ""},
      {"comment lines are skipped", "[G]\r\n;k=1\r\n  ; k=2\r\nk=3\r\n", "G", "k", "3"},
      {"first key wins", "[G]\r\nk=1\r\nK=2\r\n", "G", "k", "1"},
      {"first group wins", "[G]\r\na=1\r\n[g]\r\nk=2\r\n", "G", "k", kMissing},
      {"keys only inside the section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", kMissing},
      {"no group selected reads the top", "k=top\r\n[G]\r\nk=g\r\n", nullptr, "k", "top"},
      {"LF, CR and blank lines", "\n\n[G]\r\r\n\n \t \nk=v\n", "G", "k", "v"},
      {"last line without end", "[G]\r\nk=v", "G", "k", "v"},
      {"a line without = is no key", "[G]\r\nk\r\nk=v\r\n", "G", "k", "v"},
      {"a line without = alone", "[G]\r\nk\r\n", "G", "k", kMissing},
      {"two bytes of a mark are text", "\xEF\xBB", nullptr, "\xEF\xBB", kMissing},
  };
  for (const ReadCase& c : cases) {
    IniDocument document = IniDocument::Parse(c.text);
    if (c.group) document.SelectGroup(c.group);
    EXPECT_EQ(document.ReadText(c.key, kMissing), c.expected) << c.what;
    EXPECT_FALSE(document.Changed()) << c.what;
  }
}

TEST(IniDocument, Integers) {
  struct Case { const char* line; std::int32_t expected; };
  const Case cases[] = {
      {"n=3", 3},       {"n=3 and more", 3}, {"n=", 0},           {"n=abc", 0},
      {"n=-12", -12},   {"n= +7", 7},        {"n=0042", 42},      {"x=1", -5},  // missing: default
      {"n=99999999999", INT32_MAX},          {"n=-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    IniDocument document = IniDocument::Parse(std::string("[G]\r\n") + c.line + "\r\n");
    ASSERT_TRUE(document.SelectGroup("g"));
    EXPECT_EQ(document.ReadInteger("N", -5), c.expected) << c.line;
  }
}

TEST(IniDocument, MissingGroupGivesDefaultsUntilAnotherIsSelected) {
  IniDocument document = IniDocument::Parse("k=top\r\n[G]\r\nk=g\r\n");
  EXPECT_FALSE(document.SelectGroup("Missing"));
  EXPECT_EQ(document.ReadText("k", kMissing), kMissing);
  EXPECT_EQ(document.ReadInteger("k", 9), 9);
  EXPECT_TRUE(document.SelectGroup("g"));
  EXPECT_EQ(document.ReadText("k", kMissing), "g");
}

TEST(IniDocument, Utf8FileReadsAsWindows1252AndRoundTrips) {
  // "Grüße" as group; "Ä", and "€ – „ “ ” … Š Ž œ Ÿ" (beyond U+00FF but in Windows-1252) as
  // values; "Ω" (not in the code page) and malformed bytes.
  const std::string file =
      "\xEF\xBB\xBF[Gr\xC3\xBC\xC3\x9F" "e]\r\n"
      "A=\xC3\x84\r\nEuro=\xE2\x82\xAC\r\n"
      "Marks=\xE2\x80\x93\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA6\xC5\xA0\xC5\xBD\xC5\x93\xC5\xB8\r\n"
      "Omega=C:\\\xCE\xA9mega.jpg\r\nBad=x\xC3y\xFF\r\n";
  IniDocument document = IniDocument::Parse(file);
  EXPECT_EQ(document.TextEncoding(), IniDocument::Encoding::Utf8);
  ASSERT_TRUE(document.SelectGroup("GR\xFC\xDF" "E"));
  EXPECT_EQ(document.ReadText("a", ""), "\xC4");
  EXPECT_EQ(document.ReadText("euro", ""), "\x80");
  EXPECT_EQ(document.ReadText("marks", ""), "\x96\x84\x93\x94\x85\x8A\x8E\x9C\x9F");
  EXPECT_EQ(document.ReadText("omega", ""), "C:\\?mega.jpg");
  EXPECT_EQ(document.ReadText("bad", ""), "x?y?");
  EXPECT_EQ(document.ReadStoredText("omega", ""), "C:\\\xCE\xA9mega.jpg");

  // Written values go out as UTF-8; what was not written keeps its bytes.
  document.WriteText("Stra\xDF" "e", "\xE4\x80");
  document.WriteStoredText("Omega", "\xCE\xA9");
  EXPECT_EQ(document.Serialize(),
            "\xEF\xBB\xBF\r\n[Gr\xC3\xBC\xC3\x9F" "e]\r\n"
            "A = \xC3\x84\r\nEuro = \xE2\x82\xAC\r\n"
            "Marks = \xE2\x80\x93\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA6\xC5\xA0\xC5\xBD\xC5\x93\xC5\xB8\r\n"
            "Omega = \xCE\xA9\r\nBad = x\xC3y\xFF\r\nStra\xC3\x9F" "e = \xC3\xA4\xE2\x82\xAC\r\n");
  EXPECT_EQ(IniDocument::Parse(document.Serialize()).Serialize(), document.Serialize());
}

TEST(IniDocument, NewFileGoldenBytes) {
  // The order in which the settings program writes its file, with a group that is selected
  // but never written to (it must not appear).
  IniDocument document;
  document.WriteComment("Vistrel configuration file - please do not change this lines!");
  document.WriteComment("");
  EXPECT_FALSE(document.SelectGroup("WindowsStartUp"));
  document.WriteComment("");
  document.WriteInteger("PlayStartSound", 0);
  EXPECT_FALSE(document.SelectGroup("Unused"));
  EXPECT_FALSE(document.SelectGroup("LastChange"));
  document.WriteInteger("Day", 7);
  document.WriteInteger("CurrentThemeNumber", -1);
  EXPECT_FALSE(document.SelectGroup("Themes"));
  document.WriteText("Entry0", "C:\\T\\a.theme");
  document.WriteText("Entry1", "C:\\T\\\xFC.theme");
  EXPECT_EQ(document.Serialize(),
            "; Vistrel configuration file - please do not change this lines!\r\n"
            "; \r\n"
            "[WindowsStartUp]\r\n"
            "; \r\n"
            "PlayStartSound = 0\r\n"
            "[LastChange]\r\n"
            "Day = 7\r\n"
            "CurrentThemeNumber = -1\r\n"
            "[Themes]\r\n"
            "Entry0 = C:\\T\\a.theme\r\n"
            "Entry1 = C:\\T\\\xFC.theme\r\n");
}

struct WriteCase {
  const char* what;
  std::string before;
  const char* group;  // nullptr: no group selected
  std::vector<std::pair<std::string, std::string>> writes;  // key, text ("" key: a comment)
  std::string after;
};

TEST(IniDocument, WritingIntoAnOpenedFile) {
  const WriteCase cases[] = {
      {"in place, with the name as written", "[LastChange]\r\nday=5\r\nCurrentThemeNumber=0\r\n",
       "LastChange", {{"Day", "7"}},
       "[LastChange]\r\nDay = 7\r\nCurrentThemeNumber = 0\r\n"},
      {"new keys at the end of the section, in order", "[LastChange]\r\n[Themes]\r\nEntry0=a\r\n",
       "LastChange", {{"Day", "7"}, {"CurrentThemeNumber", "1"}},
       "[LastChange]\r\nDay = 7\r\nCurrentThemeNumber = 1\r\n[Themes]\r\nEntry0 = a\r\n"},
      {"only the first of two equal keys", "[G]\r\nk=1\r\nk=2\r\n", "G", {{"K", "3"}},
       "[G]\r\nK = 3\r\nk = 2\r\n"},
      {"missing group appended at the end", "[A]\r\nx=1\r\n", "B", {{"y", "2"}},
       "[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n"},
      {"no group: the lines above the first header", "top=1\r\n[G]\r\nk=2\r\n", nullptr, {{"new", "3"}},
       "top = 1\r\nnew = 3\r\n[G]\r\nk = 2\r\n"},
      {"comment at the end of the section", "[A]\r\nx=1\r\n[B]\r\n", "A", {{"", "note"}},
       "[A]\r\nx = 1\r\n; note\r\n[B]\r\n"},
      {"the rewrite normalises spacing and drops what the reader drops",
       "\r\n  ;first\r\n;  second\r\n[A] tail\r\n\r\n\tx\t=  1  \r\nodd line\r\n", "A", {{"y", "2"}},
       "; first\r\n;  second\r\n[A]\r\nx = 1  \r\nodd line\r\ny = 2\r\n"},
      // An 8-bit text must not begin with the bytes of a byte-order mark: read back, it would
      // be taken for UTF-8 and "\xE4" would read as "?".
      {"8-bit line like a byte-order mark after a blank line", "\r\n\xEF\xBB\xBFx=\xE4\r\n[G]\r\n", "G",
       {{"k", "1"}}, "\r\n\xEF\xBB\xBFx = \xE4\r\n[G]\r\nk = 1\r\n"},
      {"8-bit key like a byte-order mark written at the top", "[G]\r\n", nullptr, {{"\xEF\xBB\xBFk", "\xE4"}},
       "\r\n\xEF\xBB\xBFk = \xE4\r\n[G]\r\n"},
  };
  for (const WriteCase& c : cases) {
    IniDocument document = IniDocument::Parse(c.before);
    if (c.group) document.SelectGroup(c.group);
    for (const auto& [key, text] : c.writes) {
      if (key.empty()) {
        document.WriteComment(text);
      } else {
        document.WriteText(key, text);
      }
    }
    EXPECT_TRUE(document.Changed()) << c.what;
    EXPECT_EQ(document.Serialize(), c.after) << c.what;
    EXPECT_EQ(IniDocument::Parse(c.after).TextEncoding(), document.TextEncoding()) << c.what;
  }
}

TEST(IniDocument, LongListsReadAndRewriteWhole) {
  // Entry keys are found through the section's index, also after keys were added.
  std::string text = "[Themes]\r\n";
  for (int i = 0; i < 20000; ++i) text += "Entry" + std::to_string(i) + "=t" + std::to_string(i) + "\r\n";
  IniDocument document = IniDocument::Parse(text);
  ASSERT_TRUE(document.SelectGroup("Themes"));
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(document.ReadText("entry" + std::to_string(i), ""), "t" + std::to_string(i));
  EXPECT_EQ(document.ReadText("Entry20000", kMissing), kMissing);
  document.WriteText("Entry20000", "new");
  document.WriteText("ENTRY5", "five");
  EXPECT_EQ(document.ReadText("Entry20000", ""), "new");
  EXPECT_EQ(document.ReadText("entry5", ""), "five");
  IniDocument reread = IniDocument::Parse(document.Serialize());
  reread.SelectGroup("Themes");
  EXPECT_EQ(reread.ReadText("Entry19999", ""), "t19999");
  EXPECT_EQ(reread.ReadText("Entry5", ""), "five");
}

TEST(IniDocument, ReadsInSequenceStillFindTheFirstKey) {
  // A look-up starts at the line after the last key found; a later key of the same name there
  // must not win over the first, however the reads are ordered.
  const struct {
    const char* text;
    std::vector<std::pair<const char*, const char*>> reads;  // key, value expected
  } cases[] = {
      {"[G]\r\nEntry1=a\r\nEntry0=x\r\nentry1=b\r\n", {{"Entry0", "x"}, {"Entry1", "a"}, {"Entry1", "a"}}},
      {"[G]\r\nk=1\r\nk=2\r\nk=3\r\n", {{"k", "1"}, {"k", "1"}, {"K", "1"}}},
      {"[G]\r\na=1\r\n; c\r\nb=2\r\nB=3\r\nc=4\r\n", {{"a", "1"}, {"b", "2"}, {"b", "2"}, {"c", "4"}, {"a", "1"}}},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::Parse(c.text);
    ASSERT_TRUE(document.SelectGroup("G"));
    for (const auto& [key, value] : c.reads) EXPECT_EQ(document.ReadText(key, kMissing), value) << c.text << key;
    // Written keys take part too: a rewritten first key keeps hiding the later one.
    document.WriteText(c.reads.front().first, "new");
    EXPECT_EQ(document.ReadText(c.reads.front().first, kMissing), "new") << c.text;
  }
}

}  // namespace
}  // namespace vistrel
