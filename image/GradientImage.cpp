#include "image/GradientImage.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

std::uint8_t Nearest(float value) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0f, 255.0f));
}

}  // namespace

std::vector<Rgb> GradientRowColours(int height, Rgb start, Rgb end) {
  std::vector<Rgb> rows;
  if (height < 1) return rows;
  rows.reserve(height);
  auto step = [height](int from, int to) {
    return static_cast<float>(static_cast<double>(to - from) / height);
  };
  const float stepRed = step(start.red, end.red);
  const float stepGreen = step(start.green, end.green);
  const float stepBlue = step(start.blue, end.blue);
  float red = start.red, green = start.green, blue = start.blue;
  for (int y = 0; y < height; ++y) {
    rows.push_back({Nearest(red), Nearest(green), Nearest(blue)});
    red = red + stepRed;
    green = green + stepGreen;
    blue = blue + stepBlue;
  }
  return rows;
}

}  // namespace vistrel
