// RLE8 and RLE4 streams to exact pixels: runs, absolute runs, deltas, ends of line and of bitmap,
// what is clipped at the image's edges, and which truncated streams are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "bmp/bmp_decoder.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// Index i is colour kColour[i]; index 0 is not black, so skipped pixels (black) stand out.
const std::vector<std::uint32_t> kColour = {0x101010, 0x111111, 0x222222, 0x333333,
                                            0x444444, 0x555555, 0x666666, 0x777777};
constexpr std::uint32_t k_ = 0x000000;  // a pixel the stream leaves undefined
// Indices 1 to 5 of kColour, so a 4 in a stream appears as kD in the expected pixels.
constexpr std::uint32_t kA = 0x111111, kB = 0x222222, kC = 0x333333, kD = 0x444444, kE = 0x555555;

struct RleCase {
  std::string name;
  bool four;  // RLE4, else RLE8
  int width;
  int height;
  std::vector<std::uint8_t> stream;
  // False for a stream that must be refused; `pixels` is then not looked at.
  bool ok;
  Pixels pixels = {};  // top row first, when ok
  // Set below the full eight to test indices past the palette's end.
  std::size_t paletteSize = kColour.size();
};

std::ostream& operator<<(std::ostream& os, const RleCase& c) { return os << c.name; }

// A stream is read in pairs. A non-zero first byte is a run: count, then index. After a zero, 0
// ends the line, 1 ends the bitmap, 2 is a delta followed by the steps right and up, and 3 or more
// is an absolute run of that many indices, padded to an even number of bytes. Rows go from the
// bottom up, so {3, 1, 0, 0, 4, 2, 0, 1} puts three kA in the lower row and four kB in the upper
// one.
std::vector<RleCase> Cases() {
  // The delta {0, 2, 2, 1} followed by {1, 3} puts one kC two columns right and one row up. A run
  // of 255 in a row of 4 is cut at the edge and does not go on in the next row; a clipped absolute
  // run still consumes all its indices, or the codes after it would be misread. A missing end of
  // bitmap is accepted once the last row is full, but {2, 1} alone, with a row still to come, is
  // refused.
  return {
      {"Rle8RunsAndEndOfLine", false, 4, 2, {3, 1, 0, 0, 4, 2, 0, 1}, true,
       {kB, kB, kB, kB, kA, kA, kA, k_}},
      {"Rle8AbsoluteRunsWithPadding", false, 4, 2, {0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 4, 3, 2, 1, 0, 1}, true,
       {kD, kC, kB, kA, kA, kB, kC, k_}},
      {"Rle8DeltaSkipsPixels", false, 4, 2, {0, 2, 2, 1, 1, 3, 0, 1}, true,
       {k_, k_, kC, k_, k_, k_, k_, k_}},
      {"Rle8RunPastRowEndIsClipped", false, 4, 2, {255, 1, 0, 1}, true,
       {k_, k_, k_, k_, kA, kA, kA, kA}},
      {"Rle8AbsoluteRunPastRowEndIsClipped", false, 4, 2, {0, 6, 1, 2, 3, 1, 2, 3, 0, 0, 1, 4, 0, 1}, true,
       {kD, k_, k_, k_, kA, kB, kC, kA}},
      {"Rle8DeltaOutOfTheImage", false, 2, 2, {0, 2, 255, 255, 2, 1, 0, 1}, true, {k_, k_, k_, k_}},
      {"Rle8EndsOfLinePastTheTop", false, 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1}, true, {k_, k_, k_, k_}},
      {"Rle8CompleteWithoutEndOfBitmap", false, 2, 2, {2, 1, 0, 0, 2, 2}, true, {kB, kB, kA, kA}},
      {"Rle8EndOfLineAfterTheLastRow", false, 2, 2, {2, 1, 0, 0, 2, 2, 0, 0}, true, {kB, kB, kA, kA}},
      {"Rle8LastPaddingByteMissing", false, 3, 1, {0, 3, 1, 2, 3}, true, {kA, kB, kC}},
      {"Rle8EarlyEndOfBitmapLeavesTheRestBlack", false, 2, 2, {1, 4, 0, 1, 9, 9}, true, {k_, k_, kD, k_}},
      {"Rle8IndexPastThePaletteIsBlack", false, 2, 1, {1, 7, 1, 1, 0, 1}, true, {k_, kA}, 2},
      {"Rle4RunAlternatesNibbles", true, 6, 1, {5, 0x12, 0, 1}, true, {kA, kB, kA, kB, kA, k_}},
      {"Rle4AbsoluteRunWithPadding", true, 6, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, true, {kA, kB, kC, kD, kE, k_}},
      {"Rle4RunPastRowEndIsClipped", true, 3, 1, {255, 0x12, 0, 1}, true, {kA, kB, kA}},
      {"Rle4DeltaAndEndOfLine", true, 3, 2, {0, 2, 1, 0, 2, 0x33, 0, 0, 1, 0x40, 0, 1}, true,
       {kD, k_, k_, k_, kC, kC}},
      {"EmptyStream", false, 2, 2, {}, false},
      {"EndsBeforeEndOfBitmap", false, 2, 2, {2, 1}, false},
      {"EndsInsideACode", false, 2, 2, {2, 1, 0}, false},
      {"EndsInsideAbsoluteRun", false, 4, 1, {0, 5, 1, 2, 3}, false},
      {"EndsInsideDelta", false, 4, 2, {0, 2, 1}, false},
      {"Rle4EndsInsideAbsoluteRun", true, 8, 1, {0, 7, 0x12, 0x34}, false},
  };
}

class DecodeRle : public testing::TestWithParam<RleCase> {};

TEST_P(DecodeRle, GivesExactPixelsOrRefuses) {
  const RleCase& c = GetParam();
  bmptest::BmpFields fields;
  fields.width = c.width;
  fields.height = c.height;
  fields.bitsPerPixel = c.four ? 4 : 8;
  fields.compression = c.four ? 2 : 1;
  // The palette is cut and the declared count set to match, so the file itself is consistent and
  // only the stream's indices go past the end.
  fields.palette.assign(kColour.begin(), kColour.begin() + static_cast<std::ptrdiff_t>(c.paletteSize));
  fields.colorsUsed = static_cast<std::uint32_t>(c.paletteSize);
  fields.pixels = c.stream;
  const std::vector<std::uint8_t> file = bmptest::BuildBmp(fields);
  const platform::BmpResult result = platform::DecodeBmp(std::span<const std::uint8_t>(file.data(), file.size()));
  ASSERT_EQ(result.ok, c.ok) << result.reason;
  if (c.ok) {
    EXPECT_EQ(result.image.width, c.width);
    EXPECT_EQ(result.image.height, c.height);
    EXPECT_EQ(result.image.pixels, c.pixels);
  } else {
    // The shared phrase proves that the stream was the ground for refusal; a mistake in the header
    // fields would also make `ok` false.
    EXPECT_NE(result.reason.find("RLE data ends"), std::string::npos) << result.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeRle, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RleCase>& info) { return info.param.name; });

}  // namespace
