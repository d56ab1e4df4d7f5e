#include "launcher/LogonSound.h"

#include <algorithm>

#include "common/Cp1252Text.h"
#include "common/PathText.h"
#include "common/ThemeFile.h"
#include "common/ThemePathExpansion.h"

namespace vistrel {
namespace {

std::string Alias(int alias) { return "MP3_" + std::to_string(alias); }

}  // namespace

std::string ReadLogonSound(IniFileStorage& files, const std::string& themePath) {
  std::optional<IniDocument> theme = ReadThemeFile(files, themePath);
  if (!theme) return {};
  for (const char* group : kLogonSoundGroups) {
    if (!theme->SelectGroup(group)) continue;
    // A value that cannot be expressed counts as missing, so the next group is asked.
    const std::optional<std::string> sound = ThemeFileValue(*theme, "DefaultValue");
    if (sound && !sound->empty()) return *sound;
  }
  return {};
}

std::string OpenSoundCommand(int alias, std::string_view file) {
  std::string command = "OPEN \"";
  command.append(file);
  command += "\" Type MPEGVIDEO ALIAS " + Alias(alias);
  return command;
}

std::string StartSoundCommand(int alias) { return "play " + Alias(alias); }
std::string SoundLengthCommand(int alias) { return "status " + Alias(alias) + " length"; }
std::string CloseSoundCommand(int alias) { return "close " + Alias(alias); }

std::int64_t SoundLengthFromReply(std::string_view reply) {
  return std::int64_t{ParseDecimal(reply)} + 1200;
}

int SoundWaitMilliseconds(std::int64_t soundLength) {
  const std::int64_t wait = soundLength / 1000 * 1000;
  return static_cast<int>(std::clamp<std::int64_t>(wait, 0, kMaxSoundWaitMilliseconds));
}

int OpenSound(SoundSystem& system, int alias, const std::string& file) {
  return system.SendMediaCommand(OpenSoundCommand(alias, file), nullptr) == 0 ? 1 : 0;
}

std::uint32_t StartSound(SoundSystem& system, int alias) {
  return system.SendMediaCommand(StartSoundCommand(alias), nullptr);
}

std::int64_t SoundLength(SoundSystem& system, int alias) {
  std::string reply;
  system.SendMediaCommand(SoundLengthCommand(alias), &reply);
  return SoundLengthFromReply(reply);
}

std::uint32_t CloseSound(SoundSystem& system, int alias) {
  return system.SendMediaCommand(CloseSoundCommand(alias), nullptr);
}

void PlaySoundFile(SoundSystem& system, const std::string& path) {
  if (path.empty()) return;
  const std::string file = ExpandThemeFilePath(
      path, system.WindowsFolder(), [&system](const std::string& name) { return system.EnvironmentValue(name); });
  // An environment value may bring in what the theme file did not hold.
  if (!IsPathText(file)) return;
  if (!OpenSound(system, kLogonSoundAlias, file)) return;
  StartSound(system, kLogonSoundAlias);
  system.Delay(SoundWaitMilliseconds(SoundLength(system, kLogonSoundAlias)));
  CloseSound(system, kLogonSoundAlias);
}

}  // namespace vistrel
