#pragma once
#include <string>
#include <string_view>

namespace vistrel {

// The value of a variable of this process's environment (the name's case does not matter);
// unset and empty both give the empty text. No length limit.
std::string EnvironmentValue(const std::string& name);

// ExpandEnvironmentText over this process's environment, read afresh at every call.
std::string ExpandEnvironmentText(std::string_view text);

}  // namespace vistrel
