#pragma once
// The colours of the fallback picture's vertical gradient, row by row. The arithmetic is
// deliberately single precision, so that the rows match the picture users know to the bit:
// for 100 rows from blue to red, row 30 has red 76 (76.5 rounded to even) and the last row is
// (252, 0, 3), not red.
#include <vector>

#include "image/RgbImage.h"

namespace vistrel {

std::vector<Rgb> GradientRowColours(int height, Rgb start, Rgb end);

// A whole picture of width x height filled with those rows.
RgbImage MakeGradientPixels(int width, int height, Rgb start, Rgb end);

}  // namespace vistrel
