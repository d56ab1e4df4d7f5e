#include "common/EnvironmentExpansion.h"

#include <optional>

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

// Replaces every "%name%" (A to Z matched without regard to case) in one left-to-right scan
// without overlap; the inserted value is not looked at again in this pass. Gives nothing when
// the result would be longer than `limit`.
std::optional<std::string> ReplaceReference(const std::string& text, const std::string& name,
                                            const std::string& value, std::size_t limit) {
  const std::size_t width = name.size() + 2;
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '%' && pos + width <= text.size() && text[pos + width - 1] == '%' &&
        EqualsIgnoringAsciiCase(std::string_view(text).substr(pos + 1, name.size()), name)) {
      result += value;
      pos += width;
    } else {
      result += text[pos];
      ++pos;
    }
    if (result.size() > limit) return std::nullopt;
  }
  return result;
}

}  // namespace

std::string ExpandEnvironmentText(std::string_view text, const EnvironmentLookup& lookup) {
  std::string t(text);
  const std::size_t limit = text.size() + kMaxExpansionGrowth;
  for (int pass = 0; pass < kMaxExpansionPasses; ++pass) {
    const std::size_t open = t.find('%');
    if (open == std::string::npos) break;
    const std::size_t close = t.find('%', open + 1);
    if (close == std::string::npos || close == open + 1) break;
    const std::string name = t.substr(open + 1, close - open - 1);
    std::optional<std::string> next = ReplaceReference(t, name, lookup(name), limit);
    if (!next) break;
    t = std::move(*next);
  }
  return TrimBlanks(t);
}

}  // namespace vistrel
