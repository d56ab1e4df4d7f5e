/*
 * Finds and strips the "&" markers of control texts; a doubled "&&" counts as one shown ampersand,
 * not a marker.
 */
#include "settings/AccessKeys.h"

#include "common/Cp1252Text.h"

namespace vistrel {

std::string ShownText(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a&&b" shows "a&b"; a trailing "&" has no letter after it and stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

char AccessKey(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return Cp1252ToUpper(text[i + 1]);
    ++i;
  }
  return 0;
}

}  // namespace vistrel
