// The launcher's rotation step on an arbitrary settings file: the file is loaded as at
// sign-in, then the next theme's wallpaper list text is moved on and written back. The first
// byte picks the day of the month; when the second is odd, the rest up to a NUL byte replaces
// the loaded list text, so that texts the file cannot hold (line ends, leading blanks) are
// moved on too. Beyond "no crash, no sanitizer report":
// - the moved text is the old text up to its last "*" followed by a decimal position without
//   sign or leading zero, at most the number of paths;
// - the chosen wallpaper is the path at that position (none at position 0, and none for a path
//   of a UTF-8 file that Windows-1252 cannot express) and holds no "*";
// - the file gets today's day, the number plus 1 and the moved text, each where its group
//   exists, is otherwise left byte for byte as it was, and no handle stays open.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Cp1252Text.h"
#include "common/Cp1252.h"
#include "common/IniDocument.h"
#include "common/PathText.h"
#include "common/SettingsKeys.h"
#include "launcher/LauncherSettings.h"
#include "launcher/Rotation.h"
#include "tests/native/FakeFileStorage.h"

using namespace vistrel;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::string kDirectory = "C:\\S\\";
const std::string kFile = kDirectory + settings::kFileName;

void CheckMovedText(const std::string& before, const LauncherState& state) {
  const std::string& after = state.NextWallpaperList;
  if (before.empty()) {
    Check(after.empty() && state.ChosenWallpaper.empty());
    return;
  }
  const std::size_t star = before.rfind('*');
  const std::string kept = star == std::string::npos ? "" : before.substr(0, star + 1);
  Check(after.compare(0, kept.size(), kept) == 0);
  const std::string number = after.substr(kept.size());
  Check(!number.empty() && number.size() <= 10);
  Check(number.find_first_not_of("0123456789") == std::string::npos);
  Check(number == "0" || number[0] != '0');
  const std::int64_t position = std::stoll(number);
  Check(position <= std::count(kept.begin(), kept.end(), '*'));
  Check(state.ChosenWallpaper.find('*') == std::string::npos);
  if (position == 0) {
    Check(state.ChosenWallpaper.empty());
  } else {
    // From a UTF-8 file the path goes to Windows in Windows-1252, or not at all; a text with a
    // control character is no path and goes nowhere.
    const std::string path = WallpaperAt(after, position);
    Check(!path.empty());
    const std::string shown = state.WallpaperListUtf8 ? Utf8ToCp1252(path).value_or("") : path;
    Check(state.ChosenWallpaper == (IsPathText(shown) ? shown : ""));
    Check(position == std::int64_t{CurrentWallpaperPosition(before)} + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int today = 1 + data[0] % 31;
  const bool ownText = data[1] % 2 == 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string_view text;
  if (ownText) {
    const std::size_t split = rest.find('\0');
    text = rest.substr(0, split);
    rest = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  }
  const std::string file(rest);

  testing::FakeFileStorage files;
  files.files[kFile] = file;
  LauncherState state;
  state.settingsDirectory = kDirectory;
  LoadLauncherSettings(state, files);
  IsRotationDue(state, today);
  if (ownText) state.NextWallpaperList = std::string(text);
  const LauncherState loaded = state;

  AdvanceRotation(state, files, today);
  CheckMovedText(loaded.NextWallpaperList, state);
  Check(files.openHandles == 0 && files.files.size() == 1);
  Check(state.CurrentThemeNumber == loaded.CurrentThemeNumber);

  IniDocument original = IniDocument::Parse(file);
  const bool hasLastChange = original.SelectGroup(settings::kLastChange);
  const bool hasWallpapers = original.SelectGroup(settings::kWallpapers);
  const bool writesText = hasWallpapers && !state.NextWallpaperList.empty();
  const std::string& written = files.files[kFile];
  if (!hasLastChange && !writesText) {
    Check(written == file);
    return 0;
  }
  IniDocument result = IniDocument::Parse(written);
  if (hasLastChange) {
    Check(result.SelectGroup(settings::kLastChange));
    Check(result.ReadInteger(settings::kDay, -1) == today);
    Check(result.ReadInteger(settings::kCurrentThemeNumber, -1) == loaded.CurrentThemeNumber + 1);
  }
  // A text of the caller's own may hold line ends, which no value can.
  if (writesText && !ownText) {
    Check(result.SelectGroup(settings::kWallpapers));
    Check(result.ReadStoredText(settings::EntryKey(loaded.CurrentThemeNumber + 1), "") == state.NextWallpaperList);
  }
  return 0;
}
