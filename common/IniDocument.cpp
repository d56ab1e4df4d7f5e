#include "common/IniDocument.h"

#include <algorithm>

#include "common/Cp1252Text.h"
#include "common/Cp1252.h"

namespace vistrel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// The form under which names are indexed: only A-Z fold, as EqualsIgnoringAsciiCase does.
std::string FoldAsciiCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return folded;
}

// FNV-1a over the name with A-Z folded, so that names differing only there hash alike.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::size_t IniDocument::KeyIndex::Find(std::string_view name, const IniDocument& document,
                                       const std::vector<Line>& lines) const {
  if (slots_.empty()) return kNoLine;
  const std::uint32_t hash = FoldedHash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].line; i = (i + 1) & mask) {
    if (slots_[i].hash == hash && EqualsFolded(document.Text(lines[slots_[i].line - 1].name), name)) return slots_[i].line - 1;
  }
  return kNoLine;
}

void IniDocument::KeyIndex::Reserve(std::size_t keys) {
  if (count_ > 0 || keys * 2 <= slots_.size()) return;
  std::size_t size = 16;
  while (size < keys * 2) size *= 2;
  slots_.assign(size, Slot{});
}

std::size_t IniDocument::KeyIndex::FindOrAdd(std::string_view name, std::size_t line, const IniDocument& document,
                                            const std::vector<Line>& lines) {
  if ((count_ + 1) * 2 > slots_.size()) {
    // At most half full, so that a miss ends after a slot or two.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.line) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].line) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }
  const std::uint32_t hash = FoldedHash(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].line; i = (i + 1) & mask) {
    if (slots_[i].hash == hash && EqualsFolded(document.Text(lines[slots_[i].line - 1].name), name)) return slots_[i].line - 1;
  }
  slots_[i] = {hash, static_cast<std::uint32_t>(line + 1)};
  ++count_;
  return kNoLine;
}

std::string Utf8ToCp1252Marked(std::string_view utf8) {
  if (std::optional<std::string> exact = Utf8ToCp1252(utf8)) return *std::move(exact);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // One character at a time: as many bytes as its lead byte announces, as far as they follow.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t announced = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
    std::size_t length = 1;
    while (length < announced && i + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    const std::optional<std::string> one = Utf8ToCp1252(utf8.substr(i, length));
    out += one ? *one : std::string("?");
    i += length;
  }
  return out;
}

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where the line from `start` ends. A plain loop: find_first_of with a set of two characters
// searches the set for every byte, which was most of the time of a long file's parse.
std::size_t LineEndFrom(std::string_view bytes, std::size_t start) {
  while (start < bytes.size() && !IsLineEnd(bytes[start])) ++start;
  return start;
}

// The start of the next line at or after `at`, or npos at the end.
std::size_t NextLineStart(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && IsLineEnd(bytes[at])) ++at;
  return at < bytes.size() ? at : std::string_view::npos;
}

// Whether a line (not yet trimmed) starts a group.
bool IsHeaderLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlankOrTab(line[i])) ++i;
  return i < line.size() && line[i] == '[';
}

// How many lines (at most) follow `start` up to the next group header. A group's lines are
// reserved before they are read: a list of 100,000 entries grown by doubling would move every
// line about twice and touch twice the memory, and fresh memory costs a page fault per page.
std::size_t LinesUpToNextHeader(std::string_view bytes, std::size_t start) {
  std::size_t count = 0;
  while (start != std::string_view::npos) {
    const std::size_t end = LineEndFrom(bytes, start);
    if (IsHeaderLine(bytes.substr(start, end - start))) break;
    ++count;
    start = NextLineStart(bytes, end);
  }
  return count;
}

}  // namespace

IniDocument IniDocument::Parse(std::string text) {
  IniDocument document;
  document.text_ = std::move(text);
  document.parsedSize_ = document.text_.size();
  std::string_view bytes = document.text_;
  if (bytes.size() > 2 && bytes.substr(0, 3) == kByteOrderMark) {
    document.encoding_ = Encoding::Utf8;
    bytes.remove_prefix(3);
  }
  std::size_t start = NextLineStart(bytes, 0);
  document.ReserveLines(LinesUpToNextHeader(bytes, start));
  while (start != std::string_view::npos) {
    const std::size_t end = LineEndFrom(bytes, start);
    const std::size_t sections = document.sections_.size();
    document.AddParsedLine(bytes.substr(start, end - start));
    start = NextLineStart(bytes, end);
    if (document.sections_.size() != sections)
      document.ReserveLines(LinesUpToNextHeader(bytes, start));
  }
  return document;
}

void IniDocument::AddParsedLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlankOrTab(line[i])) ++i;
  line.remove_prefix(i);
  // A line of blanks and tabs only counts as blank and is dropped like an empty one.
  if (line.empty()) return;

  std::vector<Line>& lines = sections_.back().lines;
  if (line[0] == ';') {
    line.remove_prefix(line.size() > 1 && line[1] == ' ' ? 2 : 1);
    lines.push_back({Line::Kind::Comment, false, SpanOf(line), {}});
  } else if (line[0] == '[') {
    line.remove_prefix(1);
    AddSection(std::string(line.substr(0, line.find(']'))));
  } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
    std::string_view value = line.substr(equals + 1);
    std::size_t skip = 0;
    while (skip < value.size() && IsBlankOrTab(value[skip])) ++skip;
    Section& section = sections_.back();
    const Span name = SpanOf(WithoutTrailingBlanks(line.substr(0, equals)));
    // Indexed while its name is still in the cache.
    const bool shadowed = section.keys.FindOrAdd(Text(name), lines.size(), *this, lines) != kNoLine;
    lines.push_back({Line::Kind::Key, shadowed, name, SpanOf(value.substr(skip))});
  } else {
    // Neither program writes such a line. It is no key (so it cannot shadow one of the same
    // name further down) and it is written back as it stood.
    lines.push_back({Line::Kind::Other, false, SpanOf(line), {}});
  }
}

std::size_t IniDocument::AddSection(std::string name) {
  const std::size_t index = sections_.size();
  groups_.try_emplace(FoldAsciiCase(name), index);
  Section section;
  section.hasHeader = true;
  section.name = std::move(name);
  sections_.push_back(std::move(section));
  return index;
}

std::string IniDocument::ToStored(std::string_view text) const {
  return encoding_ == Encoding::Utf8 ? Cp1252ToUtf8(text) : std::string(text);
}

std::string IniDocument::FromStored(std::string_view text) const {
  return encoding_ == Encoding::Utf8 ? Utf8ToCp1252Marked(text) : std::string(text);
}

bool IniDocument::SelectGroup(std::string_view name) {
  std::string stored = ToStored(name);
  const auto found = groups_.find(FoldAsciiCase(stored));
  if (found == groups_.end()) {
    pending_ = std::move(stored);
    return false;
  }
  current_ = found->second;
  pending_.reset();
  return true;
}

void IniDocument::ReserveLines(std::size_t lines) {
  Section& section = sections_.back();
  section.lines.reserve(lines);
  section.keys.Reserve(lines);
}

std::size_t IniDocument::CountKeys() const {
  if (pending_) return 0;
  const Section& section = sections_[current_];
  return section.keys.Count();
}

void IniDocument::ReserveWrites(std::size_t bytes) { text_.reserve(text_.size() + bytes); }

std::size_t IniDocument::FindKey(std::string_view key) const {
  if (pending_) return kNoLine;
  const Section& section = sections_[current_];
  const std::string name = ToStored(key);
  // Lists are read in the order they are stored, so the line after the last key found is tried
  // first: a long list read in sequence then walks its lines instead of jumping about a table
  // too large for the caches.
  if (const std::size_t next = section.lastFound + 1; next < section.lines.size()) {
    const Line& line = section.lines[next];
    if (line.kind == Line::Kind::Key && !line.shadowed && EqualsFolded(Text(line.name), name)) {
      return section.lastFound = next;
    }
  }
  const std::size_t found = section.keys.Find(name, *this, section.lines);
  if (found != kNoLine) section.lastFound = found;
  return found;
}

std::int32_t IniDocument::ReadInteger(std::string_view key, std::int32_t fallback) const {
  const std::size_t line = FindKey(key);
  return line == kNoLine ? fallback : ParseDecimal(Text(sections_[current_].lines[line].value));
}

std::string IniDocument::ReadText(std::string_view key, std::string_view fallback) const {
  const std::size_t line = FindKey(key);
  if (line == kNoLine) return std::string(fallback);
  return FromStored(WithoutTrailingBlanks(Text(sections_[current_].lines[line].value)));
}

std::string IniDocument::ReadStoredText(std::string_view key, std::string_view fallback) const {
  const std::size_t line = FindKey(key);
  if (line == kNoLine) return std::string(fallback);
  return std::string(WithoutTrailingBlanks(Text(sections_[current_].lines[line].value)));
}

IniDocument::Section& IniDocument::WritableSection() {
  changed_ = true;
  if (pending_) {
    current_ = AddSection(std::move(*pending_));
    pending_.reset();
  }
  return sections_[current_];
}

IniDocument::Span IniDocument::Append(std::string_view bytes) {
  const Span span{text_.size(), bytes.size()};
  text_.append(bytes);
  return span;
}

void IniDocument::WriteComment(std::string_view text) {
  Section& section = WritableSection();
  section.lines.push_back({Line::Kind::Comment, false, Append(ToStored(text)), {}});
}

void IniDocument::WriteInteger(std::string_view key, std::int32_t value) {
  SetKey(key, std::to_string(value));
}

void IniDocument::WriteText(std::string_view key, std::string_view value) {
  SetKey(key, ToStored(value));
}

void IniDocument::WriteStoredText(std::string_view key, std::string_view stored) {
  // The caller's bytes may lie in text_ itself, which appending the name can move.
  SetKey(key, std::string(stored));
}

void IniDocument::SetKey(std::string_view key, std::string_view value) {
  Section& section = WritableSection();
  const std::string name = ToStored(key);
  if (const std::size_t index = section.keys.FindOrAdd(name, section.lines.size(), *this, section.lines);
      index != kNoLine) {
    Line& line = section.lines[index];
    // The name as written, which may differ from the stored one in case.
    if (Text(line.name) != name) line.name = Append(name);
    line.value = Append(value);
    return;
  }
  const Span nameSpan = Append(name);
  section.lines.push_back({Line::Kind::Key, false, nameSpan, Append(value)});
}

std::string IniDocument::Serialize() const {
  // The text's size first, so that a long list is written into one buffer of the right size
  // rather than into ever larger copies of it.
  std::size_t size = 2 * kByteOrderMark.size() + 2 * kLineEnd.size();
  for (const Section& section : sections_) {
    size += section.name.size() + 2 + kLineEnd.size();
    for (const Line& line : section.lines) size += line.name.size + line.value.size + 3 + kLineEnd.size();
  }
  std::string out;
  out.reserve(size);
  if (encoding_ == Encoding::Utf8) {
    out += kByteOrderMark;
    out += kLineEnd;
  }
  for (const Section& section : sections_) {
    if (section.hasHeader) {
      out += '[';
      out += section.name;
      out += ']';
      out += kLineEnd;
    }
    for (const Line& line : section.lines) {
      switch (line.kind) {
        case Line::Kind::Comment: out += "; "; out += Text(line.name); break;
        case Line::Kind::Key: out += Text(line.name); out += " = "; out += Text(line.value); break;
        case Line::Kind::Other: out += Text(line.name); break;
      }
      out += kLineEnd;
    }
  }
  // An 8-bit text whose first line begins with the bytes of the mark would be read back as
  // UTF-8, its bytes 80..FF then taken for sequences. An empty line in front keeps it 8-bit;
  // the reader skips it like any blank line.
  if (encoding_ == Encoding::Cp1252 && out.starts_with(kByteOrderMark)) out.insert(0, kLineEnd);
  return out;
}

}  // namespace vistrel
