#include "common/PathRules.h"

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view WithoutLeadingQuote(std::string_view path) {
  if (!path.empty() && path.front() == '"') path.remove_prefix(1);
  return path;
}

}  // namespace

std::string PathExtension(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0) {
    const char c = path[i - 1];
    if (c == '.' || c == ' ' || IsSeparator(c)) break;
    --i;
  }
  if (i == 0) return {};
  const std::size_t dot = i - 1;
  if (path[dot] != '.' || dot == 0 || IsSeparator(path[dot - 1])) return {};
  std::string_view extension = path.substr(dot + 1);
  return std::string(extension.substr(0, extension.find('"')));
}

std::string PathFilePart(std::string_view path) {
  path = WithoutLeadingQuote(path);
  const std::size_t separator = path.find_last_of("\\/");
  std::string_view file = separator == std::string_view::npos ? path : path.substr(separator + 1);
  return std::string(file.substr(0, file.find('"')));
}

std::string PathFolderPart(std::string_view path) {
  path = WithoutLeadingQuote(path);
  path = path.substr(0, path.find('|'));
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string BaseName(std::string_view fileName) {
  const std::size_t dropped = PathExtension(fileName).size() + 1;
  return dropped >= fileName.size() ? std::string() : std::string(fileName.substr(0, fileName.size() - dropped));
}

ThemeFileKind KindOfThemeFile(std::string_view path) {
  const std::string extension = LowerCaseCp1252(PathExtension(path));
  if (extension == "theme") return ThemeFileKind::Theme;
  if (extension == "themepack" || extension == "deskthemepack") return ThemeFileKind::Pack;
  return ThemeFileKind::Other;
}

}  // namespace vistrel
