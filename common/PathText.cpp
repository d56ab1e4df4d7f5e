#include "common/PathText.h"

#include <algorithm>

namespace vistrel {

bool IsPathText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace vistrel
