#include "launcher/LogonSound_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#include "common/Delay_win.h"
#include "common/EnvironmentExpansion_win.h"

namespace vistrel {

std::string Win32SoundSystem::EnvironmentValue(const std::string& name) {
  return vistrel::EnvironmentValue(name);
}

std::uint32_t Win32SoundSystem::SendMediaCommand(const std::string& command, std::string* reply) {
  if (!reply) return mciSendStringA(command.c_str(), nullptr, 0, nullptr);
  // Blanks, not zeros: a device that writes nothing leaves no number behind. The reply is read
  // only up to the buffer's end, terminated or not.
  char buffer[kSoundReplySize];
  std::memset(buffer, ' ', sizeof buffer);
  const MCIERROR error = mciSendStringA(command.c_str(), buffer, sizeof buffer, nullptr);
  reply->assign(buffer, strnlen(buffer, sizeof buffer));
  return error;
}

void Win32SoundSystem::Delay(int milliseconds) { vistrel::Delay(milliseconds); }

}  // namespace vistrel
