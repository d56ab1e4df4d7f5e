#pragma once
// A small picture in memory: 8-bit red, green, blue per pixel, rows top to bottom, no padding.
// The preview pipeline hands its 135 x 100 result around in this form; only the Windows side
// turns it into a device-independent bitmap.
#include <cstdint>
#include <vector>

namespace vistrel {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes

  Rgb At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

}  // namespace vistrel
