// DecodeBmp on hand-built files: every supported layout to exact pixels, every refusal with its
// reason, the size caps, and no allocation before the headers are known to be sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "support/bmp_builder.h"
#include "bmp/bmp_decoder.h"
#include "bmp/bmp_header.h"

namespace {

using bmptest::Bgr;
using bmptest::BmpFields;
using bmptest::BuildBmp;
using bmptest::Le16;
using bmptest::Le32;
using bmptest::PadRows;
using Pixels = std::vector<std::uint32_t>;

// Values of the header's compression field. With the 64-byte header 3 and 4 mean something else,
// which is why the Os2Huffman and Os2Rle24 cases below write plain numbers.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

// The span only borrows the bytes, so `file` has to stay alive for the length of the call. Without
// explicit limits the decoder's defaults apply, which the refusal texts below spell out as 1 to
// 16384 for the width.
platform::BmpResult Decode(const std::vector<std::uint8_t>& file, const platform::BmpLimits& limits = {}) {
  return platform::DecodeBmp(std::span<const std::uint8_t>(file.data(), file.size()), limits);
}

// ---------------------------------------------------------------------------------------------
// Supported layouts: the file's fields, and the picture it must give (top row first).

struct GoodCase {
  // Also becomes the test's name, so it must be unique in the list and hold only characters that
  // GoogleTest accepts there.
  std::string name;
  BmpFields file;
  // Given apart from the file's fields, because the header's height may be negative (top-down
  // rows) while the decoded height is positive.
  int width;
  int height;
  Pixels pixels;
};

// Makes GoogleTest print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const GoodCase& c) { return os << c.name; }

// `bytes` with its last byte gone.
std::vector<std::uint8_t> WithoutLastByte(std::vector<std::uint8_t> bytes) {
  bytes.pop_back();
  return bytes;
}

// Four colours that differ clearly, so that reading a 2-bit or 4-bit index from the wrong end of
// the byte gives a visibly different picture.
const std::vector<std::uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A field that a case leaves out keeps its BmpFields default: one pixel, 24 bits, a 40-byte
// header. With a positive height the file holds the bottom row first, so the expected pixels list
// the file's rows in reverse: in the first case the row starting 0xFFFFFF is written second and
// expected first. A negative height keeps the file's order.
std::vector<GoodCase> GoodCases() {
  // Some of the sums: 0x4210 at five bits a channel is 16, 16, 16, and 16 of 31 expands to 132
  // (0x84); 0x0020 in 5-6-5 is green 1 of 63, giving 4. Channels wider than eight bits lose their
  // low bits, so the 10-bit green 0x0FF becomes 0x3F. In the 4-bit case 0x12, 0x30 reads as
  // indices 1, 2, 3 and the last nibble is left over. An index at or past the palette's end gives
  // black and does not refuse the file.
  return {
      {"Bgr24BottomUpWithRowPadding",
       {.width = 3,
        .height = 2,
        .pixels = PadRows({Bgr({0x0000FF, 0x00FF00, 0xFF0000}), Bgr({0xFFFFFF, 0x000000, 0x123456})})},
       3, 2, {0xFFFFFF, 0x000000, 0x123456, 0x0000FF, 0x00FF00, 0xFF0000}},
      {"Bgr24TopDown",
       {.width = 2, .height = -2, .pixels = PadRows({Bgr({0x010203, 0x040506}), Bgr({0x070809, 0x0A0B0C})})},
       2, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
      {"Rgb32TopDown", {.height = -2, .bitsPerPixel = 32, .pixels = Le32({0x00FF0000, 0x000000FF})},
       1, 2, {0xFF0000, 0x0000FF}},
      {"Bitfields16TopDown",
       {.width = 2,
        .height = -2,
        .bitsPerPixel = 16,
        .compression = kBitfields,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = Le16({0xF800, 0x07E0, 0x001F, 0x0000})},
       2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
      {"Bgr24LastRowPaddingMissing",
       // The last row ends at its last pixel.
       {.width = 1, .height = 2, .pixels = WithoutLastByte(PadRows({Bgr({0x00FF00}), Bgr({0xFF0000})}))},
       1, 2, {0xFF0000, 0x00FF00}},
      {"Bgr24AfterAGap", {.pixels = PadRows({Bgr({0xABCDEF})}), .pixelOffset = 80},
       1, 1, {0xABCDEF}},
      {"Rgb32DropsTheFourthByte", {.width = 2, .bitsPerPixel = 32, .pixels = Le32({0xFF00FF00, 0x80123456})},
       2, 1, {0x00FF00, 0x123456}},
      {"Bitfields32InAnyByteOrder",
       {.width = 2,
        .bitsPerPixel = 32,
        .compression = kBitfields,
        .masks = {0x0000FF00, 0x00FF0000, 0xFF000000},  // red, green, blue
        .pixels = Le32({0x00FF0000, 0x563412AA})},
       2, 1, {0x00FF00, 0x123456}},
      {"Bitfields32WideChannelsKeepTheirTopBits",
       {.width = 2,
        .bitsPerPixel = 32,
        .compression = kBitfields,
        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},  // 10-10-10
        .pixels = Le32({0x3FFFFFFF, (0x200u << 20) | (0x0FFu << 10) | 0x001u})},
       2, 1, {0xFFFFFF, 0x803F00}},
      {"Rgb16IsFiveFiveFive",
       {.width = 6, .bitsPerPixel = 16, .pixels = PadRows({Le16({0x03E0, 0x7C00, 0x001F, 0x7FFF, 0x8000, 0x4210})})},
       6, 1, {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x000000, 0x848484}},
      {"Bitfields565PureGreenStaysPure",
       {.width = 5,
        .bitsPerPixel = 16,
        .compression = kBitfields,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = PadRows({Le16({0x07E0, 0xF800, 0x001F, 0xFFFF, 0x0020})})},
       5, 1, {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x000400}},
      {"Bitfields4444In56ByteHeaderIgnoresAlpha",
       {.headerSize = 56,
        .width = 2,
        .bitsPerPixel = 16,
        .compression = kBitfields,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
        .pixels = Le16({0xF0F0, 0x0F80})},
       2, 1, {0x00FF00, 0xFF8800}},
      {"Bitfields565In52ByteHeader",
       {.headerSize = 52,
        .width = 2,
        .bitsPerPixel = 16,
        .compression = kBitfields,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = Le16({0x07E0, 0xF81F})},
       2, 1, {0x00FF00, 0xFF00FF}},
      {"AlphaBitfieldsAfterA40ByteHeader",
       {.bitsPerPixel = 32,
        .compression = kAlphaBitfields,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
        .pixels = Le32({0x7F00FF00})},
       1, 1, {0x00FF00}},
      {"V4HeaderWithMasks",
       {.headerSize = 108,
        .bitsPerPixel = 32,
        .compression = kBitfields,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},  // RGBA byte order
        .pixels = Le32({0xFF563412})},
       1, 1, {0x123456}},
      {"V5HeaderIgnoresMasksWithoutBitfields",
       {.headerSize = 124,
        .bitsPerPixel = 32,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
        .pixels = Le32({0x00123456})},
       1, 1, {0x123456}},
      {"Pal8IndexPastThePaletteIsBlack",
       {.width = 4, .bitsPerPixel = 8, .colorsUsed = 2, .palette = {0xFF0000, 0x00FF00}, .pixels = PadRows({{0, 1, 2, 255}})},
       4, 1, {0xFF0000, 0x00FF00, 0x000000, 0x000000}},
      {"Pal4HighNibbleFirst",
       {.width = 3, .bitsPerPixel = 4, .colorsUsed = 4, .palette = kFour, .pixels = PadRows({{0x12, 0x30}})},
       3, 1, {0x00FF00, 0x0000FF, 0xFFFFFF}},
      {"Pal2HighBitsFirst",
       {.width = 5, .bitsPerPixel = 2, .colorsUsed = 4, .palette = kFour, .pixels = PadRows({{0b00011011, 0b11000000}})},
       5, 1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF}},
      {"Pal1MostSignificantBitFirst",
       {.width = 10,
        .bitsPerPixel = 1,
        .colorsUsed = 2,
        .palette = {0x000000, 0xFFFFFF},
        .pixels = PadRows({{0b10110000, 0b01000000}})},
       10, 1, {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}},
      {"PaletteWithoutCountIsWhatFitsBeforeThePixels",
       {.width = 4,
        .bitsPerPixel = 8,
        .colorsUsed = 0,
        .palette = {0x111111, 0x222222, 0x333333},
        .pixels = PadRows({{0, 2, 3, 200}})},
       4, 1, {0x111111, 0x333333, 0x000000, 0x000000}},
      {"PaletteCountAboveTheDepthIsClamped",
       {.width = 2,
        .bitsPerPixel = 1,
        .colorsUsed = 0xFFFFFFFF,
        .palette = {0x000000, 0xFFFFFF, 0xFF0000},
        .pixels = PadRows({{0b01000000}})},
       2, 1, {0x000000, 0xFFFFFF}},
      {"Os2V1HeaderWithThreeBytePalette",
       {.headerSize = 12,
        .width = 2,
        .bitsPerPixel = 8,
        .colorsUsed = 2,
        .palette = {0x102030, 0x405060},
        .pixels = PadRows({{1, 0}})},
       2, 1, {0x405060, 0x102030}},
      {"Os2V2ShortHeader",
       {.headerSize = 16,
        .width = 2,
        .bitsPerPixel = 8,
        .colorsUsed = 0,
        .palette = {0x102030, 0x405060},
        .pixels = PadRows({{1, 0}})},
       2, 1, {0x405060, 0x102030}},
      {"Os2V2FullHeader", {.headerSize = 64, .pixels = PadRows({Bgr({0x00FF00})})},
       1, 1, {0x00FF00}},
  };
}

// Carries the parameter type for TEST_P; there is no state to set up, as each case builds its own
// file.
class DecodeGood : public testing::TestWithParam<GoodCase> {};

TEST_P(DecodeGood, GivesExactPixels) {
  const GoodCase& c = GetParam();
  const platform::BmpResult result = Decode(BuildBmp(c.file));
  // Stops here on a refusal, so that the log shows the decoder's reason and not a list of
  // differences against an empty image.
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.image.width, c.width);
  EXPECT_EQ(result.image.height, c.height);
  EXPECT_EQ(result.image.pixels, c.pixels);
}

// The lambda names each test after its case, so one layout can be picked with a test filter;
// without it the tests would be numbered by position.
INSTANTIATE_TEST_SUITE_P(Layouts, DecodeGood, testing::ValuesIn(GoodCases()),
                         [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Refusals: the file, and a part of the reason the decoder must give.

struct BadCase {
  std::string name;
  // A function and not the bytes, so a file is built when its own test runs and not when the list
  // is made.
  std::function<std::vector<std::uint8_t>()> file;
  // Only a part of the message. It should be specific enough that a refusal on other grounds does
  // not match it.
  std::string reason;
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

// 58 bytes: a 14-byte file header, a 40-byte info header, and one 3-byte pixel padded to 4. The
// cases that cut or patch the file count on this layout: 54 bytes is just the headers, offset 10
// holds the position of the pixels, and offset 14 the size of the info header.
std::vector<std::uint8_t> OneGreenPixel() {
  BmpFields s;
  s.pixels = PadRows({Bgr({0x00FF00})});
  return BuildBmp(s);
}

// OneGreenPixel with one 32-bit field replaced.
std::function<std::vector<std::uint8_t>()> GreenWith(std::size_t offset, std::uint32_t value) {
  // Captured by value, because the lambda is called long after GreenWith has returned.
  return [offset, value] {
    std::vector<std::uint8_t> file = OneGreenPixel();
    bmptest::Poke32(file, offset, value);
    return file;
  };
}

// Starts from the same green pixel, lets `change` edit the fields, and only then builds the file.
// The pixel bytes stay as they were unless `change` replaces them, so a case with width 16385
// still carries 4 bytes of pixels and has to be refused for its header.
std::function<std::vector<std::uint8_t>()> Built(std::function<void(BmpFields&)> change) {
  return [change] {
    BmpFields s;
    s.pixels = PadRows({Bgr({0x00FF00})});
    change(s);
    return BuildBmp(s);
  };
}

// Each file should break one rule, or break the named one before any other, as the order of the
// decoder's checks decides the reason. The embedded JPEG and PNG cases have depth 0 and still
// expect the compression to be named, so compression must be recognised before the depth is
// refused, while depth 0 without it gives "bit depth 0". OverPixelCap keeps both sides within
// 16384, but 16384 x 1025 is 16,793,600 pixels.
std::vector<BadCase> BadCases() {
  return {
      {"Empty", [] { return std::vector<std::uint8_t>{}; }, "truncated file header"},
      {"SignatureOnly", [] { return std::vector<std::uint8_t>{'B', 'M'}; }, "truncated file header"},
      {"NotBm", [] { auto f = OneGreenPixel(); f[1] = 'A'; return f; }, "not a BMP file"},
      {"CutInFileHeader", [] { auto f = OneGreenPixel(); f.resize(10); return f; }, "truncated file header"},
      {"CutInInfoHeader", [] { auto f = OneGreenPixel(); f.resize(30); return f; }, "truncated info header"},
      {"HeaderSize0", GreenWith(14, 0), "info header size 0"},
      {"HeaderSize20", GreenWith(14, 20), "info header size 20"},
      {"HeaderSizeWraps", GreenWith(14, 0xFFFFFFF0), "info header size 4294967280"},
      {"Planes0", Built([](BmpFields& s) { s.planes = 0; }), "plane count 0"},
      {"Planes2", Built([](BmpFields& s) { s.planes = 2; }), "plane count 2"},
      {"Width0", Built([](BmpFields& s) { s.width = 0; }), "width 0 outside 1 to 16384"},
      {"WidthNegative", Built([](BmpFields& s) { s.width = -1; }), "width -1"},
      {"Width16385", Built([](BmpFields& s) { s.width = 16385; }), "width 16385"},
      {"Height0", Built([](BmpFields& s) { s.height = 0; }), "height 0"},
      {"HeightInt32Min", Built([](BmpFields& s) { s.height = INT32_MIN; }), "height -2147483648"},
      {"Height16385", Built([](BmpFields& s) { s.height = 16385; }), "height 16385"},
      {"OverPixelCap", Built([](BmpFields& s) { s.width = 16384; s.height = 1025; }), "exceed the cap"},
      {"Depth0", Built([](BmpFields& s) { s.bitsPerPixel = 0; }), "bit depth 0"},
      {"Depth3", Built([](BmpFields& s) { s.bitsPerPixel = 3; }), "bit depth 3"},
      {"Depth64", Built([](BmpFields& s) { s.bitsPerPixel = 64; }), "bit depth 64"},
      {"UnknownCompression", Built([](BmpFields& s) { s.compression = 99; }), "unknown compression 99"},
      {"CmykCompression", Built([](BmpFields& s) { s.compression = 11; }), "unknown compression 11"},
      {"EmbeddedJpeg", Built([](BmpFields& s) { s.compression = kJpeg; s.bitsPerPixel = 0; }), "JPEG"},
      {"EmbeddedPng", Built([](BmpFields& s) { s.compression = kPng; s.bitsPerPixel = 0; }), "PNG"},
      {"Os2Huffman", Built([](BmpFields& s) { s.headerSize = 64; s.bitsPerPixel = 1; s.compression = 3;
                                            s.palette = {0, 0xFFFFFF}; }), "Huffman"},
      {"Os2Rle24", Built([](BmpFields& s) { s.headerSize = 64; s.compression = 4; }), "RLE24"},
      {"Rle8On24Bit", Built([](BmpFields& s) { s.compression = kRle8; }), "RLE8 with 24 bits per pixel"},
      {"Rle4On8Bit", Built([](BmpFields& s) { s.compression = kRle4; s.bitsPerPixel = 8; s.palette = {0}; }),
       "RLE4 with 8 bits per pixel"},
      {"Rle8TopDown", Built([](BmpFields& s) { s.compression = kRle8; s.bitsPerPixel = 8; s.height = -1;
                                             // The stream {0, 1} is a complete end of bitmap,
                                             // which leaves the negative height as the ground for
                                             // refusal.
                                             s.palette = {0}; s.pixels = {0, 1}; }), "top-down"},
      {"BitfieldsOn8Bit", Built([](BmpFields& s) { s.compression = kBitfields; s.bitsPerPixel = 8;
                                                 s.masks = {0xE0, 0x1C, 0x03}; }), "bit fields with 8 bits per pixel"},
      {"BitfieldsOn24Bit", Built([](BmpFields& s) { s.compression = kBitfields;
                                                  s.masks = {0xFF0000, 0xFF00, 0xFF}; }), "bit fields with 24 bits per pixel"},
      {"MasksAllZero", Built([](BmpFields& s) { s.compression = kBitfields; s.bitsPerPixel = 32;
                                              s.masks = {0, 0, 0}; }), "all zero"},
      {"MasksOverlap", Built([](BmpFields& s) { s.compression = kBitfields; s.bitsPerPixel = 32;
                                              // 0xFFFF and 0xFF00 share bits 8 to 15, though each
                                              // is a contiguous run by itself.
                                              s.masks = {0xFFFF, 0xFF00, 0xFF}; }), "overlap"},
      {"MaskNotContiguous", Built([](BmpFields& s) { s.compression = kBitfields; s.bitsPerPixel = 32;
                                                   // The red mask has two runs, bits 12 to 15 and 20 to
                                                   // 23, with a gap between them; none of its bits are
                                                   // shared with green or blue, so the overlap check
                                                   // does not answer first.
                                                   s.masks = {0xF0F000, 0x0F00, 0xFF}; }), "not contiguous"},
      {"MaskOutside16BitPixel", Built([](BmpFields& s) { s.compression = kBitfields; s.bitsPerPixel = 16;
                                                       // The red mask covers bits 16 to 20, which a 16-bit
                                                       // pixel does not have.
                                                       s.masks = {0x1F0000, 0x07E0, 0x1F}; }), "outside the 16-bit"},
      {"MasksCutOff", [] {
         BmpFields s;
         s.compression = kBitfields;
         s.bitsPerPixel = 32;
         auto f = BuildBmp(s);  // a 40-byte header and nothing after it
         return f;
       }, "truncated bit-field masks"},
      {"OffsetZero", GreenWith(10, 0), "offset 0 points into the headers"},
      {"OffsetInsideHeader", GreenWith(10, 40), "points into the headers"},
      {"OffsetPastEnd", GreenWith(10, 100000), "past the end"},
      {"OffsetWraps", GreenWith(10, 0xFFFFFFF0), "past the end"},
      {"DeclaredPaletteOverlapsPixels", Built([](BmpFields& s) { s.bitsPerPixel = 8; s.colorsUsed = 256;
                                                               // 256 entries of four bytes would take 1024 bytes,
                                                               // but only two are written before the pixels.
                                                               s.palette = {0, 0}; s.pixels = {0, 0, 0, 0}; }),
       "palette of 256 entries overlaps"},
      {"NoPalette", Built([](BmpFields& s) { s.bitsPerPixel = 8; s.pixels = {0, 0, 0, 0}; }), "no palette"},
      {"HeadersOnly", [] { auto f = OneGreenPixel(); f.resize(54); return f; }, "truncated pixel data"},
      {"CutInLastRow", [] {
         BmpFields s;
         // Four 3-byte pixels make a 12-byte row with no padding, so the byte cut off below
         // belongs to a pixel: 24 needed, 23 left. With a padded width the cut would only take
         // padding, which the decoder accepts on the last row (Bgr24LastRowPaddingMissing).
         s.width = 4;
         s.height = 2;
         s.pixels = PadRows({Bgr({1, 2, 3, 4}), Bgr({5, 6, 7, 8})});
         auto f = BuildBmp(s);
         f.resize(f.size() - 1);
         return f;
       }, "truncated pixel data: 24 bytes needed, 23 present"},
  };
}

// Kept apart from DecodeGood because a test suite has a single parameter type, and here that is
// BadCase.
class DecodeBad : public testing::TestWithParam<BadCase> {};

TEST_P(DecodeBad, IsRefusedWithItsReason) {
  const BadCase& c = GetParam();
  const platform::BmpResult result = Decode(c.file());
  EXPECT_FALSE(result.ok);
  // Looks for the fragment anywhere in the message, and prints the whole message when it is
  // absent.
  EXPECT_NE(result.reason.find(c.reason), std::string::npos) << "reason: " << result.reason;
  // A refused file must not hand back a partly decoded picture.
  EXPECT_TRUE(result.image.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, DecodeBad, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Caps.

TEST(DecodeCaps, SidesAndPixelCountFollowTheLimits) {
  struct Size {
    int width;
    int height;
    bool ok;
  };
  // At most 4 pixels a side and 12 in all. 4 x 3 meets both limits exactly; 4 x 4 keeps the sides
  // but has 16 pixels; 5 x 1 has only 5 pixels but too long a side.
  const platform::BmpLimits limits{4, 12};
  for (const Size& size : {Size{4, 3, true}, Size{3, 4, true}, Size{4, 4, false}, Size{5, 1, false},
                           Size{1, 5, false}, Size{1, 1, true}}) {
    BmpFields s;
    s.width = size.width;
    s.height = size.height;
    // Rows of 32-bit pixels need no padding, so width x height x 4 bytes is the full pixel data,
    // and no size is refused for being cut short.
    s.bitsPerPixel = 32;
    s.pixels.assign(static_cast<std::size_t>(size.width * size.height * 4), 0x11);
    const platform::BmpResult result = Decode(BuildBmp(s), limits);
    EXPECT_EQ(result.ok, size.ok) << size.width << " x " << size.height << ": " << result.reason;
  }
}

// The longest side by the default limits, in a single row. 16384 is a multiple of 4, so the row
// has no padding, and checking the last pixel shows that the row was filled to its end.
TEST(DecodeCaps, LargestAllowedSideDecodes) {
  BmpFields s;
  s.width = 16384;
  s.height = 1;
  s.bitsPerPixel = 8;
  s.palette = {0x00FF00};
  s.pixels.assign(16384, 0);
  const platform::BmpResult result = Decode(BuildBmp(s));
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.image.width, 16384);
  EXPECT_EQ(result.image.pixels.back(), 0x00FF00u);
}

// Headers that claim a huge picture, in files that hold almost nothing: refused before the image
// (or anything else of a size taken from the header) is allocated.
TEST(DecodeCaps, HugeHeadersAllocateNothingLarge) {
  struct Claim {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bpp;
    std::uint32_t compression;
  };
  // Some claims are picked for their products: 2^30 pixels of 4 bytes, and 65536 x 65536 pixels,
  // both come to 2^32, which is 0 in 32 bits and would look small to a check done in that width.
  // 16384 x 1024 has sides within the limit but needs 64 MiB of rows where the file has 2 bytes.
  // For the RLE claims the file's length proves nothing, since a short stream may describe a large
  // picture, so the caps have to refuse them.
  for (const Claim& claim : {Claim{20000, 20000, 32, kRgb}, Claim{1 << 30, 1, 32, kRgb},
                             Claim{INT32_MAX, 1, 8, kRgb}, Claim{65536, 65536, 32, kRgb},
                             Claim{16384, 16384, 32, kRgb}, Claim{16384, 1024, 32, kRgb},
                             Claim{40000, 40000, 8, kRle8}, Claim{16384, 16384, 8, kRle8}}) {
    BmpFields s;
    s.width = claim.width;
    s.height = claim.height;
    s.bitsPerPixel = claim.bpp;
    s.compression = claim.compression;
    // An 8-bit file without a palette is refused for that alone, which would hide whether the size
    // was checked.
    if (claim.bpp == 8) s.palette = {0, 0};
    s.pixels = {0, 1};  // an RLE end of bitmap; a few bytes of rows
    // Built before the probe exists, so that the builder's own allocations are not counted.
    const std::vector<std::uint8_t> file = BuildBmp(s);
    bmptest::AllocationProbe probe;
    const platform::BmpResult result = Decode(file);
    EXPECT_FALSE(result.ok) << claim.width << " x " << claim.height;
    // The bound leaves room for small requests such as the text of the reason, yet is far below
    // what any of the claimed pictures would need.
    EXPECT_LT(probe.Largest(), 1024u) << claim.width << " x " << claim.height << ": " << result.reason;
  }
}

// Within the caps the decoder allocates the image itself and nothing larger.
TEST(DecodeCaps, ValidRleAllocatesOnlyTheImage) {
  BmpFields s;
  s.width = 1024;
  s.height = 1024;
  s.bitsPerPixel = 8;
  s.compression = kRle8;
  s.palette = {0x00FF00};
  // Just the end of bitmap: two bytes are a whole stream for 1024 x 1024 pixels, all of them left
  // black. It is the counterpart of the RLE claims above, with a size inside the caps.
  s.pixels = {0, 1};
  const std::vector<std::uint8_t> file = BuildBmp(s);
  bmptest::AllocationProbe probe;
  const platform::BmpResult result = Decode(file);
  ASSERT_TRUE(result.ok) << result.reason;
  // 4,194,304 bytes, four a pixel. Equality checks both directions: a larger buffer anywhere in
  // the decoder fails it, and so does an image that is not allocated in one piece.
  EXPECT_EQ(probe.Largest(), 1024u * 1024u * 4u);
}

// ---------------------------------------------------------------------------------------------
// The channel arithmetic.

TEST(BmpChannels, ExpandMapsFullScaleTo255) {
  struct Case {
    std::uint32_t value;
    int bits;
    std::uint8_t expected;
  };
  // Full scale must reach 255 at every width listed, which a plain shift does not do: 31 of 5 bits
  // shifted left by 3 is 248. For 16 of 5 bits the expected 132 is 16 x 255 / 31 = 131.6 rounded,
  // and also the bits repeated downwards, 128 + 4. Above eight bits the top eight count: 0x200 of
  // 10 bits is 128.
  for (const Case& c : {Case{0, 5, 0}, Case{31, 5, 255}, Case{16, 5, 132}, Case{1, 5, 8}, Case{63, 6, 255},
                        Case{1, 6, 4}, Case{1, 1, 255}, Case{15, 4, 255}, Case{8, 4, 136}, Case{3, 2, 255},
                        Case{255, 8, 255}, Case{0x80, 8, 0x80}, Case{0x3FF, 10, 255}, Case{0x200, 10, 128},
                        Case{0xFFFFFFFF, 32, 255}}) {
    EXPECT_EQ(platform::bmp::ExpandChannel(c.value, c.bits), c.expected) << c.value << " of " << c.bits << " bits";
  }
}

TEST(BmpChannels, DescribeMaskFindsContiguousRuns) {
  struct Case {
    std::uint32_t mask;
    bool contiguous;
    int shift;
    int bits;
  };
  // 0xF800 is five set bits starting at bit 11. A zero mask counts as contiguous with no bits, so
  // a single absent channel is not an error here; refusing a file whose masks are all zero is a
  // separate check. 0x80000001 has a bit at each end and must not pass as a run that wraps round.
  // 0xFFFFFFFF tests the full width, where shifting a 32-bit value by its 32 bits would be
  // undefined in C++.
  for (const Case& c : {Case{0, true, 0, 0}, Case{0xF800, true, 11, 5}, Case{0x07E0, true, 5, 6},
                        Case{0x80000000, true, 31, 1}, Case{0xFFFFFFFF, true, 0, 32}, Case{0x0F0F, false, 0, 0},
                        Case{0x80000001, false, 0, 0}}) {
    const auto mask = platform::bmp::DescribeMask(c.mask);
    ASSERT_EQ(mask.has_value(), c.contiguous) << std::hex << c.mask;
    // Without a value there is no shift or width to compare, and the assertion above has already
    // confirmed that none was expected.
    if (mask) {
      EXPECT_EQ(mask->shift, c.shift) << std::hex << c.mask;
      EXPECT_EQ(mask->bits, c.bits) << std::hex << c.mask;
    }
  }
}

}  // namespace
