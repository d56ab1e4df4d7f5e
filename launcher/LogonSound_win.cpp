#include "launcher/LogonSound_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <cwchar>

#include "common/Cp1252Wide_win.h"
#include "common/Delay_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/SystemLibrary_win.h"
#include "common/ThemePathExpansion_win.h"

namespace vistrel {
namespace {

// winmm is loaded from System32 when the first sound is due. Without it every command fails as
// an unknown device would, and the sound is not played.
MCIERROR MediaCommand(const std::string& command, wchar_t* reply, UINT replySize) {
  static const auto send = SystemFunction<decltype(mciSendStringW)>("winmm.dll", "mciSendStringW");
  return send ? send(WideFromCp1252(command).c_str(), reply, replySize, nullptr) : MCIERR_DEVICE_NOT_INSTALLED;
}

}  // namespace

std::string Win32SoundSystem::EnvironmentValue(const std::string& name) {
  return vistrel::EnvironmentValue(name);
}

std::string Win32SoundSystem::WindowsFolder() { return vistrel::WindowsFolder(); }

std::uint32_t Win32SoundSystem::SendMediaCommand(const std::string& command, std::string* reply) {
  if (!reply) return MediaCommand(command, nullptr, 0);
  // Blanks, not zeros: a device that writes nothing leaves no number behind. The reply is read
  // only up to the buffer's end, terminated or not.
  wchar_t buffer[kSoundReplySize];
  std::wmemset(buffer, L' ', kSoundReplySize);
  const MCIERROR error = MediaCommand(command, buffer, kSoundReplySize);
  *reply = ComparableCp1252FromWide(std::wstring_view(buffer, wcsnlen(buffer, kSoundReplySize)));
  return error;
}

void Win32SoundSystem::Delay(int milliseconds) { vistrel::Delay(milliseconds); }

}  // namespace vistrel
