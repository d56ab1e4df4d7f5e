#include "image/GradientImage.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(GradientImage, PreviewFallbackRowsFromBlueTowardsRed) {
  const std::vector<Rgb> rows = GradientRowColours(100, {0, 0, 255}, {255, 0, 0});
  ASSERT_EQ(rows.size(), 100u);
  const std::pair<int, Rgb> expected[] = {
      {0, {0, 0, 255}},   {1, {3, 0, 252}},    {10, {25, 0, 229}}, {30, {76, 0, 178}},
      {50, {128, 0, 127}}, {90, {230, 0, 25}}, {99, {252, 0, 3}},
  };
  for (const auto& [row, colour] : expected) {
    EXPECT_EQ(rows[row], colour) << "row " << row;
  }
}

TEST(GradientImage, EqualChannelsStayAndEveryPixelOfARowIsFilled) {
  const RgbImage image = MakeGradientPixels(3, 4, {9, 50, 9}, {9, 250, 9});
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.At(x, y), (Rgb{9, static_cast<std::uint8_t>(50 + 50 * y), 9}));
  EXPECT_TRUE(GradientRowColours(0, {}, {}).empty());
}

}  // namespace
}  // namespace vistrel
