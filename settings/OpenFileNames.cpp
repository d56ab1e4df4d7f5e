#include "settings/OpenFileNames.h"

namespace vistrel {

std::string FileDialogFilter(std::string_view text) {
  std::string filter(text);
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  filter.append(2, '\0');
  return filter;
}

std::vector<std::string> SplitOpenFileNames(std::string_view buffer) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < buffer.size() && buffer[start] != '\0') {
    std::size_t end = buffer.find('\0', start);
    if (end == std::string_view::npos) end = buffer.size();
    parts.emplace_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() <= 1) return parts;

  std::string folder = parts.front();
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

}  // namespace vistrel
