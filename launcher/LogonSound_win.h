#pragma once
#include <cstdint>
#include <string>

#include "launcher/LogonSound.h"

namespace vistrel {

// The logon sound's calls into Windows: the process environment, mciSendStringA, sleeping.
class Win32SoundSystem : public SoundSystem {
 public:
  std::string EnvironmentValue(const std::string& name) override;
  std::string WindowsFolder() override;
  std::uint32_t SendMediaCommand(const std::string& command, std::string* reply) override;
  void Delay(int milliseconds) override;
};

}  // namespace vistrel
