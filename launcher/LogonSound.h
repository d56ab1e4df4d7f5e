#pragma once
// The logon sound: read from the theme in use and played through the multimedia command-string
// interface (mciSendStringA) before the due test. The commands go through SoundSystem;
// LogonSound_win.cpp provides the real one.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/IniFileStorage.h"

namespace vistrel {

// The groups of a theme file that name the logon sound, tried in this order; each gives key
// "DefaultValue". Windows writes its sections as "...\.Current", so the Windows logon sound of a
// real theme file stands under the second name; the bare third name is still read for files
// written that way.
inline constexpr const char* kLogonSoundGroups[] = {
    "AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current",
    "AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current",
    "AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon",
};

// The sound named by a theme file (path as the theme list holds it), or empty. The file is only
// read, and only when it is a theme file of a real size (ReadThemeFile): a theme pack is a
// cabinet archive with no sound to find this way.
std::string ReadLogonSound(IniFileStorage& files, const std::string& themePath);

// The launcher opens one sound at a time, always under alias MP3_0.
inline constexpr int kLogonSoundAlias = 0;

std::string OpenSoundCommand(int alias, std::string_view file);
std::string StartSoundCommand(int alias);
std::string SoundLengthCommand(int alias);
std::string CloseSoundCommand(int alias);

// The size of the reply buffer of the length query.
inline constexpr int kSoundReplySize = 260;

// The reply of the length query read as milliseconds (no number: 0), plus 1200.
std::int64_t SoundLengthFromReply(std::string_view reply);

// The wait after the start: SoundLength rounded down to whole seconds, so 201 to 1200 ms more
// than the sound. Never negative (a negative length from the device), and never more than
// kMaxSoundWaitMilliseconds (a nonsense length must not hold the sign-in for days).
int SoundWaitMilliseconds(std::int64_t soundLength);
inline constexpr int kMaxSoundWaitMilliseconds = 10 * 60 * 1000;

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  virtual std::string EnvironmentValue(const std::string& name) = 0;
  // The Windows folder, for the references of theme files (ExpandThemeFilePath).
  virtual std::string WindowsFolder() = 0;
  // Sends one command; `reply` (may be null) receives the reply text. The error code, 0 on
  // success.
  virtual std::uint32_t SendMediaCommand(const std::string& command, std::string* reply) = 0;
  virtual void Delay(int milliseconds) = 0;
};

// 1 when the sound (an expanded path) could be opened, else 0.
int OpenSound(SoundSystem& system, int alias, const std::string& file);
std::uint32_t StartSound(SoundSystem& system, int alias);
std::int64_t SoundLength(SoundSystem& system, int alias);
std::uint32_t CloseSound(SoundSystem& system, int alias);

// Plays the sound (path as the theme file holds it, expanded here) and returns when it has ended. An empty path or a sound that
// cannot be opened costs no wait.
void PlaySoundFile(SoundSystem& system, const std::string& path);

}  // namespace vistrel
