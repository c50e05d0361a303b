// The software blits: the sampling rule, exact stretched and keyed pixels, and rectangle fill.
#include "soft/blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using platform::FillRect;
using platform::Image;
using platform::NearestSourceOffset;
using platform::RECT;
using platform::RectFits;
using platform::StretchBlit;

// Code() with x below 1000 gives this value only at x = 470, y = 144 (0x00100000 + 144470), which
// lies outside the images used here. An untouched pixel therefore cannot pass for a copied one.
constexpr std::uint32_t kSentinel = 0x00123456;

// Every pixel different, so that a result names the source pixel it came from.
std::uint32_t Code(int x, int y) { return 0x00100000u + static_cast<std::uint32_t>(y) * 1000u + x; }

// The codes stay distinct only up to a width of 1000: x = 1000 on row 0 would equal x = 0 on row
// 1.
Image CodedImage(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = Code(x, y);
  return image;
}

// The rule in floating point, an independent statement of floor((d + 0.5) * src / dst).
int ReferenceOffset(int d, int src, int dst) {
  // For the sides compared here the product is exact in a double, so a quotient that is a whole
  // number is not rounded to just below it before the floor. For d = 2, src = 3, dst = 7 this is
  // 2.5 * 3 / 7 = 1.07, giving 1.
  return static_cast<int>(std::floor((d + 0.5) * static_cast<double>(src) / dst));
}

// offsets needs one entry for each destination index from 0 to dst - 1, because the test indexes
// it without a bounds check.
struct RuleCase {
  int src;
  int dst;
  std::vector<int> offsets;
};

TEST(NearestSourceOffset, HandTable) {
  // In 50 -> 8 each step is 6.25, so d = 3 gives 21.875 -> 21 and d = 4 gives 28.125 -> 28, a gap
  // of 7 where the neighbouring gaps are 6. In 4 -> 2, d = 0 lands exactly on 1 and takes pixel 1.
  const std::vector<RuleCase> cases = {
      {1, 4, {0, 0, 0, 0}},
      {2, 4, {0, 0, 1, 1}},
      {4, 2, {1, 3}},
      {3, 2, {0, 2}},
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},
      {7, 3, {1, 3, 5}},
      {5, 1, {2}},
      {4, 1, {2}},
      {50, 8, {3, 9, 15, 21, 28, 34, 40, 46}},
  };
  for (const RuleCase& c : cases) {
    for (int d = 0; d < c.dst; ++d) {
      EXPECT_EQ(NearestSourceOffset(d, c.src, c.dst), c.offsets[d]) << c.src << "->" << c.dst << " d=" << d;
    }
  }
}

TEST(NearestSourceOffset, MatchesTheRuleAndStaysInRange) {
  for (int src = 1; src <= 120; ++src) {
    for (int dst = 1; dst <= 120; ++dst) {
      for (int d = 0; d < dst; ++d) {
        const int got = NearestSourceOffset(d, src, dst);
        // ASSERT ends the test at the first mismatch, since one wrong rule could otherwise report
        // hundreds of thousands of failures.
        ASSERT_EQ(got, ReferenceOffset(d, src, dst)) << src << "->" << dst << " d=" << d;
        // The last index gives (dst - 0.5) * src / dst, which is below src, so a caller can index
        // the source without clamping.
        ASSERT_LT(got, src);
      }
    }
  }
  // Large sides do not overflow: the products are 64-bit.
  EXPECT_EQ(NearestSourceOffset(16383, 16384, 16384), 16383);
  EXPECT_EQ(NearestSourceOffset(0, 2000000000, 1), 1000000000);
}

TEST(RectFits, Table) {
  struct Case {
    RECT rect;
    bool fits;
  };
  // Right and bottom are exclusive: {9, 7, 10, 8} is the last pixel of a 10 x 8 image and fits,
  // while a right edge of 11 does not. Empty and reversed rectangles count as not fitting, even
  // when their corners lie inside.
  const Case cases[] = {
      {{0, 0, 10, 8}, true},   {{9, 7, 10, 8}, true},   {{0, 0, 0, 8}, false},  {{0, 0, 10, 0}, false},
      {{5, 0, 4, 8}, false},   {{0, 5, 10, 4}, false},  {{-1, 0, 10, 8}, false}, {{0, -1, 10, 8}, false},
      {{0, 0, 11, 8}, false},  {{0, 0, 10, 9}, false},  {{10, 0, 11, 8}, false}, {{3, 3, 3, 3}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectFits(c.rect, 10, 8), c.fits)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
}

struct StretchCase {
  const char* name;
  int srcW, srcH;
  RECT srcRect;
  RECT dstRect;
};

// Destination 120 x 100 filled with the sentinel; the source is coded; every pixel is checked.
TEST(StretchBlit, ExactPixelsUnscaledAndStretched) {
  const StretchCase cases[] = {
      {"unscaled whole", 37, 5, {0, 0, 37, 5}, {3, 4, 40, 9}},
      {"unscaled part", 40, 30, {5, 7, 18, 30}, {100, 0, 113, 23}},
      {"up 2x", 10, 10, {0, 0, 10, 10}, {0, 0, 20, 20}},
      {"up non-integer 3->7", 3, 3, {0, 0, 3, 3}, {1, 1, 8, 8}},
      {"down 97->32 columns", 97, 4, {0, 0, 97, 4}, {10, 10, 42, 14}},
      {"down 50->40", 50, 50, {0, 0, 50, 50}, {50, 50, 90, 90}},
      {"down rows only", 6, 60, {0, 0, 6, 60}, {0, 0, 6, 17}},
      {"up and down", 30, 5, {2, 1, 29, 5}, {0, 20, 9, 33}},
      {"one pixel to many", 9, 9, {4, 4, 5, 5}, {0, 0, 120, 100}},
      {"many to one pixel", 9, 9, {0, 0, 9, 9}, {119, 99, 120, 100}},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Image src = CodedImage(c.srcW, c.srcH);
    // A fresh destination for each case keeps pixels of an earlier case from hiding a missed or
    // stray write.
    Image dst(120, 100, kSentinel);
    StretchBlit(dst, c.dstRect, src, c.srcRect, nullptr);
    const int dw = c.dstRect.right - c.dstRect.left, dh = c.dstRect.bottom - c.dstRect.top;
    const int sw = c.srcRect.right - c.srcRect.left, sh = c.srcRect.bottom - c.srcRect.top;
    int wrong = 0;
    for (int y = 0; y < dst.height; ++y) {
      for (int x = 0; x < dst.width; ++x) {
        std::uint32_t want = kSentinel;
        if (x >= c.dstRect.left && x < c.dstRect.right && y >= c.dstRect.top && y < c.dstRect.bottom) {
          // Offsets are relative to the rectangles, so the source corner is added back. In "up and
          // down", 27 x 4 goes onto 9 x 13: pixel (0, 20) has offsets 1.5 -> 1 and 0.15 -> 0, and
          // so must hold source pixel (3, 1).
          want = Code(c.srcRect.left + ReferenceOffset(x - c.dstRect.left, sw, dw),
                      c.srcRect.top + ReferenceOffset(y - c.dstRect.top, sh, dh));
        }
        // The increment runs only for a mismatch, so wrong counts all of them while only the first
        // five are printed.
        if (dst.At(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << dst.At(x, y) << " want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(StretchBlit, FiftyIntoFortyKeepsTheseColumns) {
  // The first ten destination columns of a 50 -> 40 stretch, by hand: floor((d + 0.5) * 1.25).
  const int expected[10] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 11};
  const Image src = CodedImage(50, 1);
  Image dst(40, 1);
  StretchBlit(dst, RECT{0, 0, 40, 1}, src, RECT{0, 0, 50, 1}, nullptr);
  for (int d = 0; d < 10; ++d) EXPECT_EQ(dst.At(d, 0), Code(expected[d], 0)) << d;
  // The last column is 39.5 * 1.25 = 49.375 -> 49, so the stretch still reaches the right edge of
  // the source.
  EXPECT_EQ(dst.At(39, 0), Code(49, 0));
}

// Key pixels are skipped; near-key pixels are drawn; the top byte takes no part in the comparison.
TEST(StretchBlit, KeySkipsExactlyTheKeyRgb) {
  const std::uint32_t key = 0x0000FF00;
  const std::uint32_t row[] = {
      0x0000FF00,  // key: skipped
      0xFF00FF00,  // key with a top byte: still skipped
      0x0000FF01,  // near key: drawn
      0x0000FE00,  // near key: drawn
      0x0001FF00,  // near key: drawn
      0x00000000,  // black: drawn
      0x00FFFFFF,  // white: drawn
  };
  // Parallel to row: entry i tells whether row[i] is left out.
  const bool skipped[] = {true, true, false, false, false, false, false};
  // Width 37 exercises the vectorised body and its tail; the row pattern repeats along it.
  const int w = 37;
  // Three rows, each shifted by one entry, put the key pixels at different columns, so a skip
  // decision is tried at differing positions in a row.
  Image src(w, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < w; ++x) src.At(x, y) = row[(x + y) % 7];

  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale == 1 ? "unscaled" : "stretched 2x");
    // The destination keeps a border of two columns left and right and one row above and below,
    // where a write past the rectangle would show.
    Image dst(w * scale + 4, 3 * scale + 2, kSentinel);
    // The top byte is set on the key as well, so it must be ignored on both sides of the
    // comparison.
    const std::uint32_t keyWithTopByte = 0xAB000000u | key;
    StretchBlit(dst, RECT{2, 1, 2 + w * scale, 1 + 3 * scale}, src, RECT{0, 0, w, 3}, &keyWithTopByte);
    for (int y = 0; y < dst.height; ++y) {
      for (int x = 0; x < dst.width; ++x) {
        const bool inside = x >= 2 && x < 2 + w * scale && y >= 1 && y < 1 + 3 * scale;
        std::uint32_t want = kSentinel;
        if (inside) {
          // Integer division is the sampling rule for a whole-number enlargement: at 2x, offset 3
          // gives 3.5 / 2 = 1.75 -> 1, the same as 3 / 2.
          const int sx = (x - 2) / scale, sy = (y - 1) / scale;
          const int kind = (sx + sy) % 7;
          if (!skipped[kind]) want = row[kind];
        }
        ASSERT_EQ(dst.At(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(StretchBlit, WithoutKeyCopiesKeyColouredPixels) {
  Image src(5, 1, 0x0000FF00);
  Image dst(5, 1, kSentinel);
  StretchBlit(dst, RECT{0, 0, 5, 1}, src, RECT{0, 0, 5, 1}, nullptr);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.At(x, 0), 0x0000FF00u);
}

TEST(StretchBlit, OverlappingBlitWithinOneImageReadsTheOriginal) {
  // The pairs shift down-right, shift up-left, and enlarge over the source itself. A direct copy
  // in ascending order would read overwritten pixels in the first, and one in descending order in
  // the second.
  for (const auto& [srcRect, dstRect] : {std::pair{RECT{0, 0, 20, 10}, RECT{1, 1, 21, 11}},
                                         std::pair{RECT{1, 1, 21, 11}, RECT{0, 0, 20, 10}},
                                         std::pair{RECT{0, 0, 10, 10}, RECT{0, 0, 20, 20}}}) {
    Image image = CodedImage(24, 24);
    const Image before = image;
    StretchBlit(image, dstRect, image, srcRect, nullptr);
    Image expected = before;
    // The reference result reads from a separate copy, so overlap plays no part in it.
    StretchBlit(expected, dstRect, before, srcRect, nullptr);
    EXPECT_EQ(image.pixels, expected.pixels);
  }
}

TEST(StretchBlit, RectanglesThatDoNotFitWriteNothing) {
  const Image src = CodedImage(4, 4);
  Image dst(6, 6, kSentinel);
  // This rectangle overlaps the 6 x 6 image in its last 2 x 2 pixels, yet those stay untouched
  // too: a blit that does not fit is dropped whole, not clipped.
  StretchBlit(dst, RECT{4, 4, 8, 8}, src, RECT{0, 0, 4, 4}, nullptr);
  StretchBlit(dst, RECT{0, 0, 4, 4}, src, RECT{-1, 0, 3, 4}, nullptr);
  FillRect(dst, RECT{-1, -1, 2, 2}, 0);
  FillRect(dst, RECT{3, 3, 2, 2}, 0);
  for (std::uint32_t p : dst.pixels) ASSERT_EQ(p, kSentinel);
}

TEST(FillRect, FillsExactlyTheRectangle) {
  Image dst(9, 7, kSentinel);
  FillRect(dst, RECT{2, 3, 8, 5}, 0x00ABCDEF);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      // Right and bottom are exclusive here too, so 6 x 2 = 12 pixels change.
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 5;
      ASSERT_EQ(dst.At(x, y), inside ? 0x00ABCDEFu : kSentinel) << x << "," << y;
    }
}

}  // namespace
