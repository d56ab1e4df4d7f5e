#include "image/AreaResampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

RgbImage Resample(int sourceWidth, int sourceHeight, const std::vector<std::uint8_t>& grey, int width, int height) {
  AreaResampler resampler(sourceWidth, sourceHeight, width, height);
  std::vector<std::uint8_t> row(sourceWidth * 3);
  for (int y = sourceHeight - 1; y >= 0; --y) {  // rows may come in any order
    for (int x = 0; x < sourceWidth; ++x)
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = grey[y * sourceWidth + x];
    resampler.AddRow(y, row.data());
  }
  return resampler.Finish();
}

std::vector<int> Reds(const RgbImage& image) {
  std::vector<int> reds;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) reds.push_back(image.At(x, y).red);
  return reds;
}

TEST(AreaResampler, EachOutputPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    int sourceWidth, sourceHeight;
    std::vector<std::uint8_t> grey;
    int width, height;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // 4 x 2 to 2 x 1: plain 2 x 2 means.
      {4, 2, {0, 100, 200, 40, 20, 80, 0, 0}, 2, 1, {50, 60}},
      // 3 to 2: the middle pixel is split in halves.  (0 + 90/2) / 1.5 = 30, (90/2 + 180) / 1.5 = 150
      {3, 1, {0, 90, 180}, 2, 1, {30, 150}},
      // Same size: the picture itself.
      {3, 1, {7, 8, 9}, 3, 1, {7, 8, 9}},
      // Enlarging: 2 to 3, the middle output pixel straddles both.
      {2, 1, {0, 255}, 3, 1, {0, 128, 255}},
      // 1 x 1 to 2 x 2.
      {1, 1, {77}, 2, 2, {77, 77, 77, 77}},
      // Rounds half up: (1 + 2) / 2 = 1.5.
      {2, 1, {1, 2}, 1, 1, {2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reds(Resample(c.sourceWidth, c.sourceHeight, c.grey, c.width, c.height)), c.expected);
}

TEST(AreaResampler, UniformRowsEqualRowsOfOneColourAndMissingRowsAreBlack) {
  const int width = 1000, height = 7;
  AreaResampler byRows(width, height, 3, 2);
  AreaResampler uniform(width, height, 3, 2);
  std::vector<std::uint8_t> row(width * 3);
  for (int x = 0; x < width; ++x) row[x * 3] = 10, row[x * 3 + 1] = 200, row[x * 3 + 2] = 255;
  for (int y = 1; y < height; ++y) byRows.AddRow(y, row.data());
  uniform.AddUniformRows(1, height - 1, {10, 200, 255});
  const RgbImage a = byRows.Finish(), b = uniform.Finish();
  EXPECT_EQ(a.pixels, b.pixels);
  // Row 0 was never fed: the top output row covers rows 0 to 3.5, so it is darker by 1/3.5.
  EXPECT_EQ(a.At(0, 0), (Rgb{7, 143, 182}));
  EXPECT_EQ(a.At(2, 1), (Rgb{10, 200, 255}));
}

TEST(AreaResampler, LargestSourceDoesNotOverflow) {
  // 65535 x 4096 of white (2^28 pixels at most) averages to white.
  AreaResampler resampler(65535, 4096, 135, 100);
  resampler.AddUniformRows(0, 4096, {255, 255, 255});
  const RgbImage image = resampler.Finish();
  EXPECT_EQ(image.At(0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(image.At(134, 99), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace vistrel
