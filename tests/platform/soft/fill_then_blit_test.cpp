// FillThenStretchBlit gives exactly the pixels of FillRect of the whole image followed by StretchBlit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "soft/blit.h"

namespace {

using platform::FillRect;
using platform::FillThenStretchBlit;
using platform::Image;
using platform::RECT;
using platform::StretchBlit;

// Compares the combined fill and blit with the two separate steps over a table of rectangle and
// key combinations. Each case builds two equal destinations, runs the primitives on one and
// FillThenStretchBlit on the other, and expects equal buffers. Unkeyed source colours start at
// 0x00400000 and destination colours at 0x00800000, so neither meets the fill or the key and a
// pixel taken from the wrong place shows. A second test uses one image as both source and
// destination.
constexpr std::uint32_t kKey = 0x00FF00;
constexpr std::uint32_t kFill = 0x00102030;

// Distinct pixels with key-coloured ones scattered in runs and alone, some with a top byte set.
Image Source(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool keyed = (x / 3 + y) % 4 == 0 || (x * 7 + y * 3) % 11 == 0;
      // At (0, 0) this stores the plain key, at (1, 0) it stores 0xAB00FF00. Both have to count as
      // key-coloured, since the comparison leaves the top byte out.
      image.At(x, y) = keyed ? (((x + y) % 2 ? 0xAB000000u : 0u) | kKey) : 0x00400000u + y * 1000u + x;
    }
  }
  return image;
}

Image Destination(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = 0x00800000u + y * 1000u + x;
  return image;
}

struct Case {
  std::string name;
  int dstW, dstH;
  RECT dstRect;
  int srcW, srcH;
  RECT srcRect;
  bool keyed;
};

TEST(FillThenStretchBlit, SamePixelsAsFillThenBlit) {
  const Case cases[] = {
      {"whole, unscaled, keyed (one pass)", 37, 9, {0, 0, 37, 9}, 37, 9, {0, 0, 37, 9}, true},
      {"whole, unscaled, from a larger source", 37, 9, {0, 0, 37, 9}, 50, 20, {5, 4, 42, 13}, true},
      {"whole, unscaled, no key", 37, 9, {0, 0, 37, 9}, 37, 9, {0, 0, 37, 9}, false},
      {"whole destination, stretched", 37, 9, {0, 0, 37, 9}, 20, 5, {0, 0, 20, 5}, true},
      {"part of the destination", 37, 9, {3, 2, 30, 8}, 27, 6, {0, 0, 27, 6}, true},
      {"destination rectangle does not fit", 37, 9, {0, 0, 38, 9}, 38, 9, {0, 0, 38, 9}, true},
      {"source rectangle does not fit", 37, 9, {0, 0, 37, 9}, 37, 9, {0, 0, 37, 10}, true},
  };
  for (const Case& c : cases) {
    const Image src = Source(c.srcW, c.srcH);
    Image expected = Destination(c.dstW, c.dstH);
    const std::uint32_t* key = c.keyed ? &kKey : nullptr;
    FillRect(expected, RECT{0, 0, c.dstW, c.dstH}, kFill);
    StretchBlit(expected, c.dstRect, src, c.srcRect, key);

    Image got = Destination(c.dstW, c.dstH);
    FillThenStretchBlit(got, kFill, c.dstRect, src, c.srcRect, key);
    EXPECT_EQ(got.pixels, expected.pixels) << c.name;
  }
}

TEST(FillThenStretchBlit, WithinOneImageReadsTheFilledPixels) {
  Image expected = Source(16, 4);
  FillRect(expected, RECT{0, 0, 16, 4}, kFill);
  StretchBlit(expected, RECT{0, 0, 16, 4}, expected, RECT{0, 0, 16, 4}, &kKey);

  Image got = Source(16, 4);
  // The fill has to be complete before the source is read. A single pass that read the old source
  // pixels while filling would let them survive here.
  FillThenStretchBlit(got, kFill, RECT{0, 0, 16, 4}, got, RECT{0, 0, 16, 4}, &kKey);
  EXPECT_EQ(got.pixels, expected.pixels);
  // Checks against the constant too, so the test does not rest only on two results agreeing.
  for (std::uint32_t p : got.pixels) EXPECT_EQ(p, kFill);
}

}  // namespace
