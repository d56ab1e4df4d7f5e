// Arbitrary bytes as a settings or theme file, and as a wallpaper list text. Beyond "no crash,
// no sanitizer report": a file that was written once comes back unchanged from every later
// read-and-write, and the rotation step always yields a well-formed text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/IniDocument.h"
#include "launcher/Rotation.h"

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  IniDocument document = IniDocument::Parse(bytes);
  // Names taken from the input itself, so that look-ups and writes hit existing lines.
  const std::string_view name = bytes.substr(0, std::min<std::size_t>(size, 8));
  document.SelectGroup(name);
  document.ReadInteger(name, 0);
  document.ReadText("Entry0", "");
  const std::string once = document.Serialize();
  const std::string twice = IniDocument::Parse(once).Serialize();
  if (IniDocument::Parse(twice).Serialize() != twice) __builtin_trap();
  document.WriteText(name, bytes.substr(std::min<std::size_t>(size, 8)).substr(0, 16));
  document.Serialize();

  LauncherState state;
  state.NextWallpaperList = std::string(bytes.substr(0, bytes.find_first_of("\r\n")));
  const std::string before = state.NextWallpaperList;
  MoveWallpaperListOn(state);
  if (!before.empty()) {
    const std::size_t star = before.rfind('*');
    const std::string kept = star == std::string::npos ? "" : before.substr(0, star + 1);
    const std::string& after = state.NextWallpaperList;
    if (after.compare(0, kept.size(), kept) != 0) __builtin_trap();
    const std::string number = after.substr(kept.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
    if (state.ChosenWallpaper.find('*') != std::string::npos) __builtin_trap();
  }
  return 0;
}
