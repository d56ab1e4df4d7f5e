#pragma once
// Environment references ("%SystemRoot%") in paths and command texts, expanded by our own scan
// rather than ExpandEnvironmentStringsA: an unset variable vanishes, the scan stops for good at
// the first lone or doubled percent sign, inserted values are expanded again, and the result
// is trimmed of blanks. Callers (command texts, theme and sound paths) rely on all four.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vistrel {

// The value of one environment variable; unset and empty both give the empty text.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// A value that brings back its own reference would otherwise keep the scan going for ever, or
// make the text grow without end. Real texts need one pass per distinct reference, so these
// bounds are far beyond any real path or command text. When one is reached, the text as it
// stood after the last whole pass is returned, trimmed like any other result.
inline constexpr int kMaxExpansionPasses = 1000;
// How much longer than the input the text may become (the longest value Windows keeps for one
// variable). A pass that would go beyond this is not taken.
inline constexpr std::size_t kMaxExpansionGrowth = 32767;

std::string ExpandEnvironmentText(std::string_view text, const EnvironmentLookup& lookup);

}  // namespace vistrel
