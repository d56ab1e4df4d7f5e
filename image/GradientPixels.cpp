// Apart from the row colours: the settings program makes its gradient as a bitmap of its own
// (settings/PreviewImage_win.h) and so never links this.
#include <cstddef>

#include "image/GradientImage.h"

namespace vistrel {

RgbImage MakeGradientPixels(int width, int height, Rgb start, Rgb end) {
  RgbImage image;
  if (width < 1 || height < 1) return image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<std::size_t>(width) * height * 3);
  for (const Rgb& colour : GradientRowColours(height, start, end))
    for (int x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {colour.red, colour.green, colour.blue});
  return image;
}

}  // namespace vistrel
