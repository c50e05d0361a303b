// StretchNearest: which source pixel each destination pixel takes, for growing, shrinking and
// uneven ratios, and what it gives for requests it cannot meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"

namespace {

// Each source pixel holds its own row-major index, so the pixels of a stretched picture name the
// source pixels they came from. Each parameterised case compares the result's size and those
// indices for one ratio. A separate test checks that impossible sizes and unusable sources give an
// empty image.
platform::Image Numbered(int width, int height) {
  platform::Image image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint32_t>(i);
  return image;
}

struct StretchCase {
  std::string name;
  int srcWidth;
  int srcHeight;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // indices into the numbered source
};

// GoogleTest prints a failing case through this, so the message shows the name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const StretchCase& c) { return os << c.name; }

class Stretch : public testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, SamplesThePixelUnderEachCentre) {
  const StretchCase& c = GetParam();
  const platform::Image result = platform::StretchNearest(Numbered(c.srcWidth, c.srcHeight), c.width, c.height);
  EXPECT_EQ(result.width, c.width);
  EXPECT_EQ(result.height, c.height);
  EXPECT_EQ(result.pixels, c.pixels);
}

// The expected index along a side is (2d + 1) * source / (2 * destination), rounded down. For 3 to
// 2 that gives 3/4 = 0 and 9/4 = 2; for 5 x 3 to one pixel it gives column 2 of row 1, so 1 * 5 +
// 2 = 7.
INSTANTIATE_TEST_SUITE_P(
    Ratios, Stretch,
    testing::Values(StretchCase{"SameSizeIsACopy", 3, 2, 3, 2, {0, 1, 2, 3, 4, 5}},
                    StretchCase{"DoubleRepeatsEachPixel", 2, 2, 4, 4, {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3}},
                    StretchCase{"HalfTakesTheSecondOfEachPair", 4, 1, 2, 1, {1, 3}},
                    StretchCase{"ThreeToTwo", 3, 1, 2, 1, {0, 2}},
                    StretchCase{"TwoToThree", 2, 1, 3, 1, {0, 1, 1}},
                    StretchCase{"OnePixelFillsAll", 1, 1, 3, 2, {0, 0, 0, 0, 0, 0}},
                    StretchCase{"ColumnToRow", 1, 3, 2, 1, {1, 1}},
                    StretchCase{"ToOnePixelTakesTheMiddle", 5, 3, 1, 1, {7}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

TEST(StretchRefusals, UnmeetableRequestsGiveAnEmptyImage) {
  const platform::Image source = Numbered(2, 2);
  for (const auto& [width, height] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 2}}) {
    const platform::Image result = platform::StretchNearest(source, width, height);
    EXPECT_EQ(result.width, 0);
    EXPECT_TRUE(result.pixels.empty());
  }
  EXPECT_TRUE(platform::StretchNearest(platform::Image(), 4, 4).pixels.empty());
  platform::Image inconsistent(2, 2);
  inconsistent.pixels.pop_back();  // fewer pixels than its sides claim: never read past them
  EXPECT_TRUE(platform::StretchNearest(inconsistent, 4, 4).pixels.empty());
}

}  // namespace
