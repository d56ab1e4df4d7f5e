#include "launcher/LogonSound.h"

#include <algorithm>

#include "common/AnsiText.h"
#include "common/EnvironmentExpansion.h"
#include "common/IniFile.h"

namespace vistrel {
namespace {

std::string Alias(int alias) { return "MP3_" + std::to_string(alias); }

}  // namespace

std::string ReadLogonSound(IniFileStorage& files, const std::string& themePath) {
  if (themePath.empty()) return {};
  IniFile theme(files);
  if (!theme.OpenIniFile(themePath)) return {};
  std::string sound;
  for (const char* group : kLogonSoundGroups) {
    if (theme.SelectIniGroup(group)) sound = theme.ReadIniText("DefaultValue", "");
    if (!sound.empty()) break;
  }
  theme.CloseIniFile();
  return sound;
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
  const std::string file = ExpandEnvironmentText(
      path, [&system](const std::string& name) { return system.EnvironmentValue(name); });
  if (!OpenSound(system, kLogonSoundAlias, file)) return;
  StartSound(system, kLogonSoundAlias);
  system.Delay(SoundWaitMilliseconds(SoundLength(system, kLogonSoundAlias)));
  CloseSound(system, kLogonSoundAlias);
}

}  // namespace vistrel
