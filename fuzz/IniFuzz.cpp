// Arbitrary bytes as a settings or theme file, followed (after a NUL byte) by a script of
// writes. Beyond "no crash, no sanitizer report":
// - reading never marks the document changed;
// - a document's text, parsed again, has the same encoding, groups, keys and values, and
//   serialises to the same bytes;
// - after the writes, the text parsed again reads every written value back, and every key
//   that was not written still has the value it had in the file.
// Groups and keys are found by a scan of the serialised text that is independent of
// IniDocument, and are then looked up through the public interface of both documents.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Cp1252Text.h"
#include "common/IniDocument.h"

using namespace vistrel;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The groups and key names of a text as written by Serialize: one line per CR LF, "[name]"
// headers, "; " comments, "name = value" keys, anything else a line that is no key.
struct ScannedSection {
  std::optional<std::string> group;  // none: the lines above the first header
  std::vector<std::string> keys;
};

std::vector<ScannedSection> Scan(std::string_view text, bool utf8) {
  std::vector<ScannedSection> sections(1);
  // Names go to the interface as Windows-1252 bytes.
  auto name = [utf8](std::string_view stored) {
    return utf8 ? Utf8ToCp1252Marked(stored) : std::string(stored);
  };
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    Check(end != std::string_view::npos);  // every line ends with CR LF
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      Check(line.back() == ']');
      sections.push_back({name(line.substr(1, line.size() - 2)), {}});
    } else if (const std::size_t equals = line.find(" = "); equals != std::string_view::npos) {
      sections.back().keys.push_back(name(line.substr(0, equals)));
    }
  }
  return sections;
}

struct Observed {
  std::optional<std::string> group;
  std::string key;
  bool groupFound;
  std::string text;
  std::int32_t integer;
  bool operator==(const Observed&) const = default;
};

constexpr char kMissing[] = "\x01missing";
constexpr std::int32_t kMissingInteger = -123456789;

// Every key of every scanned section as the document reads it. Only for a document on which
// no group was selected yet: the top lines are reachable only then.
std::vector<Observed> Observe(IniDocument& document, const std::vector<ScannedSection>& sections) {
  std::vector<Observed> observed;
  for (const ScannedSection& section : sections) {
    const bool found = section.group ? document.SelectGroup(*section.group) : true;
    for (const std::string& key : section.keys) {
      observed.push_back({section.group, key, found, document.ReadText(key, kMissing),
                          document.ReadInteger(key, kMissingInteger)});
    }
  }
  return observed;
}

bool IsUtf8(const IniDocument& document) { return document.TextEncoding() == IniDocument::Encoding::Utf8; }

std::vector<ScannedSection> ScanDocument(std::string_view text, bool utf8) {
  return Scan(text.substr(utf8 ? 5 : 0), utf8);  // past the byte-order mark and its empty line
}

// `text` is the serialisation of `fresh`, a document on which nothing was selected yet:
// parsed again, it must give the same encoding, groups, keys and values, and the same text.
void CheckRoundTrip(IniDocument& fresh, const std::string& text) {
  IniDocument again = IniDocument::Parse(text);
  Check(again.TextEncoding() == fresh.TextEncoding());
  Check(again.Serialize() == text);
  const std::vector<ScannedSection> sections = ScanDocument(text, IsUtf8(again));
  Check(Observe(fresh, sections) == Observe(again, sections));
  Check(!fresh.Changed() && !again.Changed());
}

// Names and values restricted to what the dialect can carry on one line: no line ends; a
// key name neither starts like a comment, a header or with blanks, nor holds "=", nor ends
// in blanks; a value has no leading blanks; a group name holds no "]".
std::string WithoutAny(std::string_view text, std::string_view forbidden) {
  std::string out;
  for (char c : text) {
    if (forbidden.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

std::string KeyName(std::string_view text) {
  std::string name = WithoutAny(text, "\r\n=");
  const std::size_t first = name.find_first_not_of(" \t;[");
  name.erase(0, first == std::string::npos ? name.size() : first);
  return TrimTrailingBlanksAndTabs(name);
}

std::string Value(std::string_view text) {
  std::string value = WithoutAny(text, "\r\n");
  const std::size_t first = value.find_first_not_of(" \t");
  return value.erase(0, first == std::string::npos ? value.size() : first);
}

using WrittenKey = std::pair<std::optional<std::string>, std::string>;  // folded group, key

WrittenKey Folded(const std::optional<std::string>& group, std::string_view key) {
  return {group ? std::optional<std::string>(Fold(*group)) : std::nullopt, Fold(key)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view file = input.substr(0, split);
  std::string_view script = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  IniDocument document = IniDocument::Parse(file);
  const std::string original = document.Serialize();
  IniDocument fresh = IniDocument::Parse(file);
  CheckRoundTrip(fresh, original);
  IniDocument reference = IniDocument::Parse(file);
  const std::vector<Observed> before = Observe(reference, ScanDocument(original, IsUtf8(reference)));

  // One operation per script line: "[group" selects, ";text" comments, "#key=number" and
  // "key=value" write.
  std::map<WrittenKey, std::string> written;
  std::optional<std::string> group;
  bool wrote = false;
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (line.empty()) continue;
    if (line[0] == '[') {
      group = WithoutAny(line.substr(1), "\r\n]");
      document.SelectGroup(*group);
      continue;
    }
    wrote = true;
    if (line[0] == ';') {
      document.WriteComment(WithoutAny(line.substr(1), "\r\n"));
      continue;
    }
    const bool integer = line[0] == '#';
    const std::string_view assignment = line.substr(integer ? 1 : 0);
    const std::size_t equals = assignment.find('=');
    const std::string key = KeyName(assignment.substr(0, equals));
    const std::string_view rest = equals == std::string_view::npos ? std::string_view() : assignment.substr(equals + 1);
    std::string value;
    if (integer) {
      const std::int32_t number = ParseDecimal(rest);
      document.WriteInteger(key, number);
      value = std::to_string(number);
    } else {
      value = Value(rest);
      document.WriteText(key, value);
    }
    written[Folded(group, key)] = value;
    Check(document.ReadText(key, kMissing) == TrimTrailingBlanksAndTabs(value));
  }
  Check(document.Changed() == wrote);

  const std::string text = document.Serialize();
  if (!wrote) Check(text == original);
  IniDocument reread = IniDocument::Parse(text);
  CheckRoundTrip(reread, text);

  // Every written value reads back; the top lines first, as they are reachable only before
  // any group is selected.
  reread = IniDocument::Parse(text);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [where, value] : written) {
      if (where.first.has_value() != (pass == 1)) continue;
      if (where.first) Check(reread.SelectGroup(*where.first));
      Check(reread.ReadText(where.second, kMissing) == TrimTrailingBlanksAndTabs(value));
    }
  }
  // Every group of the file is still there, and every key not written keeps its value.
  IniDocument unwritten = IniDocument::Parse(text);
  for (const Observed& entry : before) {
    const bool found = entry.group ? unwritten.SelectGroup(*entry.group) : true;
    if (!entry.groupFound) continue;
    Check(found);
    if (written.count(Folded(entry.group, entry.key))) continue;
    Check(unwritten.ReadText(entry.key, kMissing) == entry.text);
    Check(unwritten.ReadInteger(entry.key, kMissingInteger) == entry.integer);
  }
  return 0;
}
