// The blend's vector loops (up to 32 pixels a step with AVX2, then narrower steps and single pixels)
// against the exact mix, with a different coverage in every pixel, so that a lane taking its
// neighbour's coverage or a wrong tail shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "text/text_coverage.h"

namespace {

using platform::BlendCoverage;
using platform::Image;
using platform::MakeCoverage;

std::uint32_t Channel(std::uint32_t fore, std::uint32_t back, std::uint32_t a) {
  return static_cast<std::uint32_t>((fore * a + back * (255 - a)) / 255.0 + 0.5);
}

std::uint32_t Mixed(std::uint32_t fore, std::uint32_t back, std::uint32_t a) {
  std::uint32_t out = back & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= Channel((fore >> shift) & 0xFF, (back >> shift) & 0xFF, a) << shift;
  return out;
}

TEST(WideBlend, EveryPixelGetsItsOwnCoverage) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> byte(0, 255);
  std::uniform_int_distribution<std::uint32_t> pixel(0, 0xFFFFFFFFu);
  // Widths that end in every tail: whole groups of 32, 16, 8 and 4 pixels, and single pixels.
  for (int width = 1; width <= 100; ++width) {
    for (int x = 0; x < 3; ++x) {
      const int height = 3;
      std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width * height));
      for (auto& a : alpha) {
        // Zero, full and partial coverage.
        const std::uint32_t roll = byte(random);
        a = static_cast<std::uint8_t>(roll < 60 ? 0 : roll < 100 ? 255 : byte(random));
      }
      if (width >= 16) std::fill(alpha.begin(), alpha.begin() + 8, 0);  // a run of zeros
      const auto coverage = MakeCoverage(width, height, alpha);
      Image dst(width + 3, height);
      for (auto& p : dst.pixels) p = pixel(random);
      const Image before = dst;
      const std::uint32_t fore = pixel(random) & 0x00FFFFFFu;
      BlendCoverage(dst, x, 0, coverage, fore);
      for (int row = 0; row < height; ++row) {
        for (int col = 0; col < dst.width; ++col) {
          const int c = col - x;
          const std::uint32_t want = c >= 0 && c < width
                                         ? Mixed(fore, before.At(col, row), alpha[static_cast<std::size_t>(row * width + c)])
                                         : before.At(col, row);
          ASSERT_EQ(dst.At(col, row), want) << "width " << width << " at " << x << ", pixel " << col << "," << row;
        }
      }
    }
  }
}

}  // namespace
