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

namespace {

template <typename Char>
std::vector<std::basic_string<Char>> SplitNames(std::basic_string_view<Char> buffer) {
  std::vector<std::basic_string<Char>> parts;
  std::size_t start = 0;
  while (start < buffer.size() && buffer[start] != '\0') {
    std::size_t end = buffer.find(Char{0}, start);
    if (end == buffer.npos) end = buffer.size();
    parts.emplace_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() <= 1) return parts;

  std::basic_string<Char> folder = parts.front();
  if (folder.back() != Char{'\\'} && folder.back() != Char{'/'}) folder += Char{'\\'};
  std::vector<std::basic_string<Char>> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

}  // namespace

std::vector<std::string> SplitOpenFileNames(std::string_view buffer) { return SplitNames(buffer); }

std::vector<std::u16string> SplitOpenFileNames(std::u16string_view buffer) { return SplitNames(buffer); }

}  // namespace vistrel
