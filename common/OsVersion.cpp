#include "common/OsVersion.h"

namespace vistrel {
namespace {

int NtCode(std::uint32_t major, std::uint32_t minor, bool workstation) {
  struct Release { std::uint32_t major, minor; int workstation, server; };
  static constexpr Release kReleases[] = {
      {5, 0, 50, 50},   {5, 1, 60, 60},   {5, 2, 60, 65},   {6, 0, 70, 75},
      {6, 1, 80, 85},   {6, 2, 90, 95},   {6, 3, 100, 105}, {10, 0, 110, 110},
  };
  if (major == 3) return 5;
  if (major == 4) return 20;
  for (const Release& r : kReleases) {
    if (r.major == major && r.minor == minor) return workstation ? r.workstation : r.server;
  }
  return kUnknownOsVersionCode;
}

int Win9xCode(std::uint32_t minor) {
  switch (minor) {
    case 0: return 10;   // Windows 95
    case 10: return 30;  // Windows 98
    case 90: return 40;  // Windows Me
    default: return kUnknownOsVersionCode;
  }
}

}  // namespace

int OsVersionCode(const WindowsVersion& v) {
  switch (v.platform) {
    case PlatformFamily::Nt: return NtCode(v.major, v.minor, v.workstation);
    case PlatformFamily::Win9x: return v.major == 4 ? Win9xCode(v.minor) : kUnknownOsVersionCode;
    case PlatformFamily::Other: break;
  }
  return kUnknownOsVersionCode;
}

}  // namespace vistrel
