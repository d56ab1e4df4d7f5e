#pragma once
// The INI dialect shared by the settings file and Windows theme files, over bytes in memory.
// No file access here: IniFile (common/IniFile.h) adds that. Parse and Serialize are exact
// inverses for what this class writes, and a document read and never written is never
// serialised, so reading cannot change a file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vistrel {

class IniDocument {
 public:
  // Utf8: the text began with the byte-order mark EF BB BF. Names and values are kept as UTF-8
  // inside and converted to and from Windows-1252 at the interface.
  enum class Encoding { Cp1252, Utf8 };

  // An empty document in the 8-bit encoding, as a newly created file starts.
  IniDocument() = default;
  // An empty document in the given encoding.
  explicit IniDocument(Encoding encoding) : encoding_(encoding) {}
  // The document keeps the bytes it was given and reads names and values out of them, so that
  // parsing a long list makes no allocation per line.
  static IniDocument Parse(std::string bytes);
  static IniDocument Parse(std::string_view bytes) { return Parse(std::string(bytes)); }
  static IniDocument Parse(const char* bytes) { return Parse(std::string(bytes)); }

  // The bytes the document was parsed from (empty for a new one), whatever was written since.
  std::string_view ParsedBytes() const { return std::string_view(text_).substr(0, parsedSize_); }

  Encoding TextEncoding() const { return encoding_; }
  // True once anything was written.
  bool Changed() const { return changed_; }

  // Makes the first group of that name (A-Z matched without regard to case) current and
  // returns true. Otherwise the name becomes pending: reads give their defaults until another
  // group is selected, and the first write appends the group's header at the end.
  bool SelectGroup(std::string_view name);

  // The first key of that name in the current section (the lines before the first header when
  // no group was selected). A value without digits reads as 0; the default only stands in
  // for a missing key or group.
  std::int32_t ReadInteger(std::string_view key, std::int32_t fallback) const;
  // How many keys of different names the current group holds (none while a group is pending).
  std::size_t CountKeys() const;
  // The value without trailing blanks and tabs. From a UTF-8 text, a character that
  // Windows-1252 lacks (and a malformed byte) reads as "?".
  std::string ReadText(std::string_view key, std::string_view fallback) const;
  // The value as the text stores it (UTF-8 in a UTF-8 text), without trailing blanks and tabs.
  std::string ReadStoredText(std::string_view key, std::string_view fallback) const;

  // Room for about `bytes` of names, values and comments to be written, so that a long list
  // written line by line is not copied again and again as the text grows.
  void ReserveWrites(std::size_t bytes);
  // Comments and new keys go to the end of the current section; a key that exists is given
  // the new value (and the name as written) in place.
  void WriteComment(std::string_view text);
  void WriteInteger(std::string_view key, std::int32_t value);
  void WriteText(std::string_view key, std::string_view value);
  // A value already in the text's own encoding, taken byte for byte.
  void WriteStoredText(std::string_view key, std::string_view stored);

  // The whole text: every line ended by CR LF, keys as "name = value", comments as "; text";
  // a UTF-8 document starts with the byte-order mark and an empty line, and so does an 8-bit
  // one whose first line begins with the mark's bytes, only without the mark.
  std::string Serialize() const;

 private:
  // A stretch of text_.
  struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  struct Line {
    enum class Kind : std::uint8_t { Comment, Key, Other };
    Kind kind;
    // A key that an earlier key of the same name hides.
    bool shadowed = false;
    Span name;   // the key's name, the comment's text, or a line without "=" as it stood
    Span value;  // keys only: the text after "=" less its leading blanks and tabs
  };
  // An open-addressing table of line numbers, each with its name's hash: no copy of the
  // names and no allocation per key, so that a group of 100,000 keys stays a few compact
  // arrays and its cost per key does not grow with its size.
  class KeyIndex {
   public:
    // The line of the first key named `name`, or kNoLine.
    std::size_t Find(std::string_view name, const IniDocument& document, const std::vector<Line>& lines) const;
    // The line of the first key named `name`; when there is none, `line` becomes that key's
    // line (the caller adds it) and the result is kNoLine. One look-up either way.
    std::size_t FindOrAdd(std::string_view name, std::size_t line, const IniDocument& document,
                          const std::vector<Line>& lines);
    // Room for `keys` names without growing, while the table is still empty.
    void Reserve(std::size_t keys);
    std::size_t Count() const { return count_; }

   private:
    struct Slot {
      std::uint32_t hash = 0;
      std::uint32_t line = 0;  // line number + 1; 0: empty
    };
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
  };
  struct Section {
    bool hasHeader = false;  // false only for the lines above the first group header
    std::string name;
    std::vector<Line> lines;
    // Key name (A-Z folded) -> index of its first key line, kept as lines are added, so that
    // reading or writing Entry0..EntryN of a long list costs one hash look-up per key at most.
    KeyIndex keys;
    // The line of the last key found, where the next look-up starts.
    mutable std::size_t lastFound = static_cast<std::size_t>(-1);
  };

  void AddParsedLine(std::string_view line);
  std::string_view Text(Span span) const { return std::string_view(text_).substr(span.at, span.size); }
  // Where `part` (a view into text_) lies in it.
  Span SpanOf(std::string_view part) const { return {static_cast<std::size_t>(part.data() - text_.data()), part.size()}; }
  Span Append(std::string_view bytes);
  std::size_t AddSection(std::string name);
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  // Index of the key's line in the current section, or kNoLine (also while a group is pending).
  std::size_t FindKey(std::string_view key) const;
  // Room in the last section for `lines` more lines and their keys.
  void ReserveLines(std::size_t lines);
  Section& WritableSection();
  void SetKey(std::string_view key, std::string_view value);
  // Between the caller's Windows-1252 bytes and the document's own encoding.
  std::string ToStored(std::string_view text) const;
  std::string FromStored(std::string_view text) const;

  // The parsed bytes, then every name, value and comment written since; an overwritten value
  // stays behind unused. Lines hold offsets into it, so moving the document moves no line.
  std::string text_;
  std::size_t parsedSize_ = 0;
  std::vector<Section> sections_ = std::vector<Section>(1);  // [0]: lines before any header
  std::unordered_map<std::string, std::size_t> groups_;     // lower-cased name -> first section
  std::size_t current_ = 0;
  std::optional<std::string> pending_;  // in the stored encoding
  Encoding encoding_ = Encoding::Cp1252;
  bool changed_ = false;
};

// UTF-8 text as Windows-1252 bytes, each character the code page lacks, and each malformed
// byte, as "?": for showing a value, never for naming a file.
std::string Utf8ToCp1252Marked(std::string_view utf8);

}  // namespace vistrel
