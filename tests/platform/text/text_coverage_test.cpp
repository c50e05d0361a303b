// Coverage spans and the blend of a line onto an image: exact colours, untouched background, clipping.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "text/text_coverage.h"

namespace platform {
namespace {

TEST(MakeCoverage, RecordsEachRowsSpanOfNonZeroCoverage) {
  // 5 x 4: an empty row, a full row, an inner span with a gap, a single pixel at the right edge.
  const std::vector<std::uint8_t> alpha = {
      0, 0, 0, 0, 0,
      9, 9, 255, 9, 9,
      0, 7, 0, 7, 0,
      0, 0, 0, 0, 255,
  };
  const TextCoverage c = MakeCoverage(5, 4, alpha);
  ASSERT_EQ(c.rows.size(), 4u);
  EXPECT_EQ(c.rows[0].first, c.rows[0].end);
  const int spans[][2] = {{0, 5}, {1, 4}, {4, 5}};
  for (int row = 1; row < 4; ++row) {
    EXPECT_EQ(c.rows[row].first, spans[row - 1][0]) << "row " << row;
    EXPECT_EQ(c.rows[row].end, spans[row - 1][1]) << "row " << row;
  }
}

TEST(BlendCoverage, FullCoverageIsTheForeColourAndZeroLeavesThePixel) {
  struct Case {
    std::uint8_t a;
    std::uint32_t back;
    std::uint32_t fore;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {255, 0x123456, 0xFF0000, 0xFF0000},
      {255, 0x123456, 0xAB00FF00, 0x00FF00},  // the top byte of the colour is ignored
      {0, 0x123456, 0xFF0000, 0x123456},
      {128, 0x0000FF, 0xFF0000, 0x80007F},    // 128/255 of red over blue, rounded to nearest
      {1, 0x000000, 0xFFFFFF, 0x010101},
      {254, 0xFFFFFF, 0x000000, 0x010101},
      {255, 0xFF123456, 0x00FF00, 0x00FF00},
      {77, 0xFF123456, 0xABCDEF, 0x406284},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a=" << int(c.a) << " back=" << std::hex << c.back);
    Image dst(1, 1, c.back);
    BlendCoverage(dst, 0, 0, MakeCoverage(1, 1, {c.a}), c.fore);
    EXPECT_EQ(dst.At(0, 0), (c.back & 0xFF000000) | c.expected);
  }
}

TEST(BlendCoverage, EveryCoverageForeAndBackValueRoundsToNearest) {
  // All 256 x 256 x 256 combinations of coverage, fore and back channel value, with the back
  // values along rows of odd lengths so that both the four-pixel path and the remainder run.
  // Each channel gets a different back value so that channels cannot be mixed up.
  const int width = 259;
  std::vector<std::uint8_t> alpha;
  for (int a = 0; a < 256; ++a) alpha.insert(alpha.end(), width, static_cast<std::uint8_t>(a));
  const TextCoverage coverage = MakeCoverage(width, 256, alpha);
  auto expect = [](std::uint32_t f, std::uint32_t b, std::uint32_t a) {
    return static_cast<std::uint32_t>((f * a + b * (255 - a)) / 255.0 + 0.5);
  };
  for (std::uint32_t f = 0; f < 256; ++f) {
    Image dst(width, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t b = static_cast<std::uint32_t>(x) & 0xFF;
        dst.At(x, y) = 0xA5000000u | (b << 16) | ((255 - b) << 8) | ((b * 7) & 0xFF);
      }
    }
    const std::uint32_t fore = (f << 16) | ((255 - f) << 8) | ((f * 3) & 0xFF);
    BlendCoverage(dst, 0, 0, coverage, fore);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t b = static_cast<std::uint32_t>(x) & 0xFF;
        const std::uint32_t a = static_cast<std::uint32_t>(y);
        const std::uint32_t want = 0xA5000000u | (expect(f, b, a) << 16) | (expect(255 - f, 255 - b, a) << 8) |
                                   expect((f * 3) & 0xFF, (b * 7) & 0xFF, a);
        ASSERT_EQ(dst.At(x, y), want) << "fore " << f << " back " << b << " coverage " << a << " column " << x;
      }
    }
  }
}

// Every pixel of a 6 x 5 image gets the coverage placed at x, y, or stays as it was.
void ExpectClippedBlend(int x, int y) {
  const int w = 6, h = 5, cw = 4, ch = 3;
  std::vector<std::uint8_t> alpha(cw * ch);
  for (int i = 0; i < cw * ch; ++i) alpha[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : 0);
  const TextCoverage c = MakeCoverage(cw, ch, alpha);
  Image dst(w, h, 0x010203);
  BlendCoverage(dst, x, y, c, 0xFFFFFF);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const long long cx = static_cast<long long>(px) - x, cy = static_cast<long long>(py) - y;
      const bool inside = cx >= 0 && cy >= 0 && cx < cw && cy < ch;
      const bool covered = inside && alpha[static_cast<std::size_t>(cy * cw + cx)] == 255;
      EXPECT_EQ(dst.At(px, py), covered ? 0xFFFFFFu : 0x010203u) << "pixel " << px << "," << py;
    }
  }
}

TEST(BlendCoverage, ClipsAtEveryEdgeWithoutWrapping) {
  const int positions[][2] = {{0, 0}, {-2, -1}, {4, 3}, {5, 4}, {-3, 2}, {3, -2}, {6, 0}, {0, 5},
                              {-4, 0}, {0, -3}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, 0}};
  for (const auto& p : positions) {
    SCOPED_TRACE(testing::Message() << "at " << p[0] << "," << p[1]);
    ExpectClippedBlend(p[0], p[1]);
  }
}

TEST(BlendCoverage, EmptyCoverageOrImageChangesNothing) {
  Image dst(3, 3, 0x445566);
  BlendCoverage(dst, 0, 0, MakeCoverage(0, 0, {}), 0xFFFFFF);
  EXPECT_EQ(dst.pixels, platform::PixelVector(9, 0x445566));
  Image none;
  BlendCoverage(none, 0, 0, MakeCoverage(2, 2, {255, 255, 255, 255}), 0xFFFFFF);
  EXPECT_TRUE(none.pixels.empty());
}

}  // namespace
}  // namespace platform
