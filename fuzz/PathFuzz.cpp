// The settings program's path rules on arbitrary text, and on the file part of it as the
// wallpaper dialog takes it. Beyond "no crash, no sanitizer report":
// - the extension is the text after the last of ". \/" when that is a dot that is neither the
//   first character nor directly after a separator, cut at the first double quote;
// - the file part holds no separator and no double quote; the folder part is empty or ends
//   with a separator and holds no "|"; without a "|", the folder part followed by the file
//   part is the path (less a leading double quote) up to its first double quote after the
//   last separator;
// - the base name is the start of the name, one character plus the extension shorter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/PathRules.h"

using namespace vistrel;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void CheckExtension(std::string_view path) {
  const std::string extension = PathExtension(path);
  Check(extension.find_first_of(". \\/\"") == std::string::npos);
  if (extension.empty()) return;
  const std::size_t dot = path.find_last_of(". \\/");
  Check(dot != std::string_view::npos && dot > 0 && path[dot] == '.' && !IsSeparator(path[dot - 1]));
  const std::string_view after = path.substr(dot + 1);
  Check(after.substr(0, after.find('"')) == extension);
}

void CheckParts(std::string_view path) {
  const std::string file = PathFilePart(path);
  const std::string folder = PathFolderPart(path);
  Check(file.find_first_of("\\/\"") == std::string::npos);
  Check(folder.empty() || IsSeparator(folder.back()));
  Check(folder.find('|') == std::string::npos);
  std::string_view unquoted = path;
  if (!unquoted.empty() && unquoted.front() == '"') unquoted.remove_prefix(1);
  Check(unquoted.substr(0, folder.size()) == folder);
  if (unquoted.find('|') == std::string_view::npos) {
    const std::string_view rest = unquoted.substr(folder.size());
    Check(rest.find_first_of("\\/") == std::string_view::npos);
    Check(rest.substr(0, rest.find('"')) == file);
  }
}

void CheckBaseName(std::string_view name) {
  const std::string base = BaseName(name);
  const std::size_t dropped = PathExtension(name).size() + 1;
  Check(base.size() == (name.size() > dropped ? name.size() - dropped : 0));
  Check(name.substr(0, base.size()) == base);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  CheckExtension(path);
  CheckParts(path);
  CheckBaseName(path);
  const std::string file = PathFilePart(path);
  CheckExtension(file);
  CheckBaseName(file);
  return 0;
}
