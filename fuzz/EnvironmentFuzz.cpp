// Environment expansion against a hostile environment built from the input. The first line is
// the text; every further line defines a variable, "NAME=VALUE" (the first definition of a
// name counts; names match without regard to case, as the platform's look-up does). A line
// "+<byte>NAME=VALUE" repeats the value up to 64 KiB, for long values. Values may name
// themselves or each other. Beyond "no crash, no sanitizer report" and returning at all
// (libFuzzer's -timeout catches a hang):
// - at most kMaxExpansionPasses look-ups, one per pass;
// - the result is at most kMaxExpansionGrowth longer than the text, and no longer at all when
//   every variable is unset;
// - the result has no blank at either end; without "%" it is the text trimmed.
// Each pass scans the whole text, so a value that brings back its own reference while the
// text grows towards kMaxExpansionGrowth costs about a thousand scans of 32 KiB: seconds per
// input under the sanitizers. The look-up keeps a bound on the text's length and gives up on
// an input (an exception through the expansion) once the scans would pass kScanBudget. Both
// limits stay reached: the pass limit by a short text that keeps naming itself, the growth
// limit by one long value (the "+" lines), which ends the expansion in its first pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Cp1252Text.h"
#include "common/EnvironmentExpansion.h"

using namespace vistrel;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Characters the passes may scan before an input is given up: a thousand passes over 256
// bytes, or a few passes over the longest text the growth limit allows.
constexpr std::size_t kScanBudget = std::size_t{1000} * 256;

struct OverBudget {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = input.substr(0, input.find('\n'));
  input.remove_prefix(std::min(input.size(), text.size() + 1));

  std::vector<std::pair<std::string, std::string>> variables;
  while (!input.empty()) {
    std::string_view line = input.substr(0, input.find('\n'));
    input.remove_prefix(std::min(input.size(), line.size() + 1));
    std::size_t copies = 1;
    if (line.size() >= 2 && line[0] == '+') {
      copies = 1 + static_cast<unsigned char>(line[1]) * 16;
      line.remove_prefix(2);
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view value = line.substr(equals + 1);
    if (!value.empty()) copies = std::min(copies, std::size_t{65536} / value.size());
    std::string repeated;
    for (std::size_t i = 0; i < copies; ++i) repeated += value;
    variables.emplace_back(UpperCaseCp1252(line.substr(0, equals)), std::move(repeated));
  }

  int lookups = 0;
  bool anySet = false;
  // The longest the text can be when the next pass scans it: a pass turns each "%name%" into
  // the value, and never goes beyond the growth limit.
  const std::size_t limit = text.size() + kMaxExpansionGrowth;
  std::size_t length = text.size(), scanned = 0;
  const EnvironmentLookup lookup = [&](const std::string& name) {
    ++lookups;
    scanned += length;
    if (scanned > kScanBudget) throw OverBudget{};
    const std::string key = UpperCaseCp1252(name);
    for (const auto& [upperName, value] : variables) {
      if (upperName == key) {
        anySet = anySet || !value.empty();
        const std::size_t reference = name.size() + 2;
        if (value.size() > reference) {
          const std::size_t occurrences = length / reference;
          length = value.size() - reference > (limit - length) / std::max<std::size_t>(occurrences, 1)
                       ? limit
                       : length + occurrences * (value.size() - reference);
        }
        return value;
      }
    }
    return std::string();
  };

  std::string result;
  try {
    result = ExpandEnvironmentText(text, lookup);
  } catch (const OverBudget&) {
    return 0;
  }
  Check(lookups <= kMaxExpansionPasses);
  Check(result.size() <= text.size() + kMaxExpansionGrowth);
  if (!anySet) Check(result.size() <= text.size());
  Check(result.empty() || (result.front() != ' ' && result.back() != ' '));
  if (text.find('%') == std::string_view::npos) Check(result == TrimBlanks(text) && lookups == 0);
  return 0;
}
