#pragma once
#include <cstdint>

namespace vistrel {

// What the system knows about the running Windows, as the platform reports it.
enum class PlatformFamily { Nt, Win9x, Other };

struct WindowsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  bool workstation = true;  // product type VER_NT_WORKSTATION
  PlatformFamily platform = PlatformFamily::Nt;
};

// The OS version code: one integer per Windows release, compared against fixed thresholds
// (60 = XP, 70 = Vista, 80 = Windows 7, ...). Unknown releases give 200.
int OsVersionCode(const WindowsVersion& version);

// The code used when the platform cannot tell its version at all.
inline constexpr int kUnknownOsVersionCode = 200;

// Below this code both programs refuse to run.
inline constexpr int kMinimumOsVersionCode = 60;

}  // namespace vistrel
