#include "common/ThemePathExpansion.h"

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool NamesWindowsFolder(std::string_view name) {
  return EqualsIgnoringAsciiCase(name, "WinDir") || EqualsIgnoringAsciiCase(name, "SystemRoot");
}

}  // namespace

std::string ExpandThemeFilePath(std::string_view text, std::string_view windowsFolder,
                                const EnvironmentLookup& lookup) {
  std::string resources(windowsFolder);
  if (resources.empty() || !IsSeparator(resources.back())) resources += '\\';
  resources += "Resources";

  // One scan over the references as the environment expansion pairs them (first with second
  // percent sign, and so on; a lone or doubled one ends the scan), so that only what it would
  // take for a reference is touched here.
  std::string out;
  std::size_t done = 0;
  for (std::size_t open = text.find('%'); open != std::string_view::npos;) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos || close == open + 1) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const std::size_t after = close + 1;
    if (EqualsIgnoringAsciiCase(name, "ResourceDir")) {
      out.append(text.substr(done, open - done));
      out += resources;
      done = after;
    } else if (NamesWindowsFolder(name) && after < text.size() && !IsSeparator(text[after]) &&
               text[after] != '%') {
      out.append(text.substr(done, after - done));
      out += '\\';
      done = after;
    }
    open = text.find('%', after);
  }
  out.append(text.substr(done));
  return ExpandEnvironmentText(out, lookup);
}

}  // namespace vistrel
