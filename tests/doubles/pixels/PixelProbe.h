#pragma once
// What the pixel probe and the test share: the message that asks a hooked window for its
// pixels, and the layout of the shared memory they arrive in.
#include <cstdint>

namespace vistrel::pixels {

inline constexpr char kProbeMessage[] = "VistrelPixelProbe";
inline constexpr char kSharedMemory[] = "VistrelPixelProbePixels";
inline constexpr char kHookFunction[] = "PixelProbeHook";

// Large enough for the preview button at any display scale the tests use.
inline constexpr int kMaxPixels = 512 * 512;

struct Shared {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t bgra[kMaxPixels];  // top-down, 0xAARRGGBB
};

}  // namespace vistrel::pixels
