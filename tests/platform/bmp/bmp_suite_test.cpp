// DecodeBmp over the test sets in tests/data: bmpsuite's good files to their known picture, its
// questionable and bad files to our stated outcome, and each bmp-edge case to what we decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"

namespace {

namespace fs = std::filesystem;

fs::path TestData() { return fs::path(KORVEL_SOURCE_DIR) / "tests" / "data"; }

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << path.string() << " cannot be read";
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

platform::BmpResult DecodeFile(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return platform::DecodeBmp(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

std::uint64_t Fnv1a(const platform::PixelVector& pixels) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (p >> (8 * i)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  }
  return hash;
}

std::vector<std::string> BmpNames(const fs::path& dir) {
  std::vector<std::string> names;
  if (fs::is_directory(dir)) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A case's test name from its file's name: "pal8-0.bmp" -> pal8_0_bmp.
template <typename Case>
std::string FileCaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

// ---------------------------------------------------------------------------------------------
// bmpsuite g/: the picture is four colour bands (red, green, blue, grey) fading downwards, with
// "BMP" in black letters outlined in white. Its top row starts with pure red at x 0, pure green
// at 32 and pure blue at 64, white at 31; (25, 19) lies in the letter B; the bottom-left corner
// is black. The bottom-right pixel shows each format's own quantisation.

struct Good {
  const char* name;
  int width;
  int height;
  std::uint32_t topLeft;
  std::uint32_t top32;
  std::uint32_t top64;
  std::uint32_t letter;  // (25, 19)
  std::uint32_t bottomLeft;
  std::uint32_t bottomRight;
};

std::ostream& operator<<(std::ostream& os, const Good& g) { return os << g.name; }

constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

const Good kGood[] = {
    {"pal1.bmp", 127, 64, W, W, W, K, K, K},
    {"pal1bg.bmp", 127, 64, 0x40FF40, 0x40FF40, 0x40FF40, 0x4040FF, 0x4040FF, 0x4040FF},
    {"pal1wb.bmp", 127, 64, W, W, W, K, K, K},
    {"pal4.bmp", 127, 64, R, G, B, K, K, K},
    {"pal4gs.bmp", 127, 64, 0x8B8B8B, 0xE8E8E8, 0x5D5D5D, K, K, 0x5D5D5D},
    {"pal4rle.bmp", 127, 64, R, G, B, K, K, K},
    {"pal8-0.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8gs.bmp", 127, 64, 0x808080, 0xDCDCDC, 0x4C4C4C, K, K, 0x636363},
    {"pal8nonsquare.bmp", 127, 32, R, G, B, K, K, 0x665566},
    {"pal8os2.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8rle.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8topdown.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8v4.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8v5.bmp", 127, 64, R, G, B, K, K, 0x665566},
    {"pal8w124.bmp", 124, 61, R, G, B, K, 0x330000, 0x335566},
    {"pal8w125.bmp", 125, 62, R, G, B, K, K, 0x665566},
    {"pal8w126.bmp", 126, 63, R, G, B, K, K, 0x335566},
    {"rgb16-565.bmp", 127, 64, R, G, B, K, K, 0x63617B},
    {"rgb16-565pal.bmp", 127, 64, R, G, B, K, K, 0x63617B},
    {"rgb16.bmp", 127, 64, R, G, B, K, K, 0x63637B},
    {"rgb16bfdef.bmp", 127, 64, R, G, B, K, K, 0x63637B},
    {"rgb24.bmp", 127, 64, R, G, B, K, K, 0x60607E},
    {"rgb24pal.bmp", 127, 64, R, G, B, K, K, 0x60607E},
    {"rgb32.bmp", 127, 64, R, G, B, K, K, 0x60607E},
    {"rgb32bf.bmp", 127, 64, R, G, B, K, K, 0x60607E},
    {"rgb32bfdef.bmp", 127, 64, R, G, B, K, K, 0x60607E},
};

class SuiteGood : public testing::TestWithParam<Good> {};

TEST_P(SuiteGood, DecodesToTheKnownPicture) {
  const Good& g = GetParam();
  const platform::BmpResult result = DecodeFile(TestData() / "bmpsuite/g" / g.name);
  ASSERT_TRUE(result.ok) << result.reason;
  const platform::Image& image = result.image;
  ASSERT_EQ(image.width, g.width);
  ASSERT_EQ(image.height, g.height);
  EXPECT_EQ(image.At(0, 0), g.topLeft);
  EXPECT_EQ(image.At(32, 0), g.top32);
  EXPECT_EQ(image.At(64, 0), g.top64);
  EXPECT_EQ(image.At(25, 19), g.letter);
  EXPECT_EQ(image.At(0, g.height - 1), g.bottomLeft);
  EXPECT_EQ(image.At(g.width - 1, g.height - 1), g.bottomRight);
  if (g.top32 == G) {
    EXPECT_EQ(image.At(31, 0), W);  // the outline beside the green band
  }
}

INSTANTIATE_TEST_SUITE_P(Bmpsuite, SuiteGood, testing::ValuesIn(kGood), FileCaseName<Good>);

TEST(SuiteGood, EveryGoodFileIsInTheTable) {
  std::set<std::string> listed;
  for (const Good& g : kGood) listed.insert(g.name);
  for (const std::string& name : BmpNames(TestData() / "bmpsuite/g")) EXPECT_TRUE(listed.count(name)) << name;
}

// Files that store the same picture in different ways decode to the same pixels. The hashes are
// those of pictures that an independent decoder (ImageMagick 6.9) gives pixel for pixel.
TEST(SuiteGood, EncodingsOfOnePictureAgree) {
  struct Group {
    std::vector<const char*> names;
    std::uint64_t hash;  // 0: no independent reference
  };
  const Group groups[] = {
      {{"rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}, 0x9003448616600ddbull},
      {{"pal8.bmp", "pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp"},
       0x790d2469b73c9fa4ull},
      {{"pal4.bmp", "pal4rle.bmp"}, 0xfbf74d9971b59db5ull},
      {{"pal1.bmp", "pal1wb.bmp"}, 0xd595c7961111dc45ull},
      {{"rgb16.bmp", "rgb16bfdef.bmp"}, 0},
      {{"rgb16-565.bmp", "rgb16-565pal.bmp"}, 0},
  };
  for (const Group& group : groups) {
    const platform::BmpResult first = DecodeFile(TestData() / "bmpsuite/g" / group.names.front());
    ASSERT_TRUE(first.ok) << group.names.front() << ": " << first.reason;
    if (group.hash != 0) {
      EXPECT_EQ(Fnv1a(first.image.pixels), group.hash) << group.names.front();
    }
    for (const char* name : group.names) {
      const platform::BmpResult other = DecodeFile(TestData() / "bmpsuite/g" / name);
      ASSERT_TRUE(other.ok) << name << ": " << other.reason;
      EXPECT_EQ(other.image.pixels, first.image.pixels) << name << " differs from " << group.names.front();
    }
  }
}

// Every channel of a bit-field picture lies within one quantisation step of the 24-bit original.
TEST(SuiteGood, BitFieldPicturesFollowTheTrueColourOriginal) {
  const platform::BmpResult original = DecodeFile(TestData() / "bmpsuite/g/rgb24.bmp");
  ASSERT_TRUE(original.ok) << original.reason;
  struct Near {
    const char* path;
    int tolerance;  // 255 / (2^bits - 1) for the narrowest colour channel, rounded up
  };
  for (const Near& near : {Near{"g/rgb16.bmp", 9}, Near{"g/rgb16bfdef.bmp", 9}, Near{"g/rgb16-565.bmp", 9},
                           Near{"g/rgb16-565pal.bmp", 9}, Near{"q/rgb16faketrns.bmp", 9},
                           Near{"q/rgba16-5551.bmp", 9}, Near{"q/rgb16-3103.bmp", 37},
                           Near{"q/rgb32-111110.bmp", 2}, Near{"q/rgb32-7187.bmp", 2},
                           Near{"q/rgb32-xbgr.bmp", 0}, Near{"q/rgb32h52.bmp", 0},
                           Near{"q/rgb32fakealpha.bmp", 0}}) {
    const platform::BmpResult result = DecodeFile(TestData() / "bmpsuite" / near.path);
    ASSERT_TRUE(result.ok) << near.path << ": " << result.reason;
    ASSERT_EQ(result.image.pixels.size(), original.image.pixels.size()) << near.path;
    int worst = 0;
    for (std::size_t i = 0; i < result.image.pixels.size(); ++i) {
      for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((result.image.pixels[i] >> shift) & 0xFF);
        const int b = static_cast<int>((original.image.pixels[i] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
    }
    EXPECT_LE(worst, near.tolerance) << near.path;
  }
}

// ---------------------------------------------------------------------------------------------
// bmpsuite q/ and b/: what we do with each. Refused files are listed; every other file of these
// folders must decode to its stated 127 x 64 picture. Either way nothing is read out of bounds
// (the sanitizer build checks that).

const std::map<std::string, std::string> kRefusedQuestionable = {
    {"pal1huffmsb.bmp", "Huffman"},      // OS/2 Huffman 1D coding
    {"rgb24jpeg.bmp", "JPEG"},           // embedded JPEG
    {"rgb24png.bmp", "PNG"},             // embedded PNG
    {"rgb24rle24.bmp", "RLE24"},         // OS/2 24-bit RLE
    {"rgba64.bmp", "bit depth 64"},      // 64 bits per pixel
};

const std::map<std::string, std::string> kRefusedBad = {
    {"badbitcount.bmp", "bit depth"},       {"badheadersize.bmp", "info header size"},
    {"badpalettesize.bmp", "palette"},      {"badplanes.bmp", "plane count"},
    {"badwidth.bmp", "width"},              {"reallybig.bmp", "width"},
    {"rletopdown.bmp", "top-down"},         {"shortfile.bmp", "truncated pixel data"},
};

void CheckFolder(const char* folder, const std::map<std::string, std::string>& refused) {
  const std::vector<std::string> names = BmpNames(TestData() / "bmpsuite" / folder);
  ASSERT_FALSE(names.empty());
  for (const auto& [name, reason] : refused) {
    EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end()) << name << " is missing";
  }
  for (const std::string& name : names) {
    const platform::BmpResult result = DecodeFile(TestData() / "bmpsuite" / folder / name);
    const auto it = refused.find(name);
    if (it != refused.end()) {
      EXPECT_FALSE(result.ok) << name;
      EXPECT_NE(result.reason.find(it->second), std::string::npos) << name << ": " << result.reason;
    } else {
      ASSERT_TRUE(result.ok) << name << ": " << result.reason;
      EXPECT_EQ(result.image.width, 127) << name;
      EXPECT_EQ(result.image.height, 64) << name;
    }
  }
}

TEST(SuiteQuestionable, DecodeOrAreRefusedAsStated) {
  CheckFolder("q", kRefusedQuestionable);
}

TEST(SuiteBad, DecodeOrAreRefusedAsStated) {
  CheckFolder("b", kRefusedBad);
}

TEST(SuiteOther, BitmapArrayIsRefused) {
  const platform::BmpResult result = DecodeFile(TestData() / "bmpsuite/x/ba-bm.bmp");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("not a BMP file"), std::string::npos) << result.reason;
}

// ---------------------------------------------------------------------------------------------
// bmp-edge: for each case of CASES.tsv, what our decoder does. Refused cases give a part of the
// reason; decoded ones their size and, where they show it, their pixels (top row first).

struct Edge {
  const char* name;
  const char* refusal;  // null: decodes
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels = {};  // empty: not checked
};

std::ostream& operator<<(std::ostream& os, const Edge& e) { return os << e.name; }

constexpr std::uint32_t kIndex1 = 0x0D0701;  // palette entry 1 of the RLE cases

const Edge kEdge[] = {
    {"ok-rgb24-4x2-green.bmp", nullptr, 4, 2, {G, G, G, G, G, G, G, G}},
    {"empty.bmp", "truncated file header"},
    {"magic-only.bmp", "truncated file header"},
    {"trunc-fileheader.bmp", "truncated file header"},
    {"trunc-infoheader.bmp", "truncated info header"},
    {"header-only.bmp", "truncated pixel data"},
    {"trunc-lastrow.bmp", "truncated pixel data"},
    {"not-bmp.bmp", "not a BMP file"},
    {"height-int32min.bmp", "height -2147483648"},
    {"width-zero.bmp", "width 0"},
    {"height-zero.bmp", "height 0"},
    {"width-negative.bmp", "width -1"},
    {"huge-20000x20000-32.bmp", "width 20000"},
    {"huge-w-int32max-8.bmp", "width 2147483647"},
    {"huge-w-2p30-32.bmp", "width 1073741824"},
    {"wxh-wrap32.bmp", "width 65536"},
    {"offset-past-eof.bmp", "past the end"},
    {"offset-zero.bmp", "points into the headers"},
    {"offset-huge.bmp", "past the end"},
    {"hdrsize-0.bmp", "info header size 0"},
    {"hdrsize-huge.bmp", "info header size 4294967280"},
    {"hdrsize-20.bmp", "info header size 20"},
    {"bpp-0.bmp", "bit depth 0"},
    {"bpp-3.bmp", "bit depth 3"},
    {"bpp-33.bmp", "bit depth 33"},
    {"clrused-huge-8.bmp", nullptr, 1, 1},          // the count is clamped to 256
    {"clrused-1-index255.bmp", nullptr, 1, 1, {K}},  // outside the palette: black
    {"pal4-index15-clr2.bmp", nullptr, 1, 1, {K}},
    {"pal-past-eof.bmp", "palette of 256 entries overlaps"},
    {"rle8-run-overflow.bmp", nullptr, 2, 2, {K, K, kIndex1, kIndex1}},  // clipped at the row's end
    {"rle8-delta-out.bmp", nullptr, 2, 2, {K, K, K, K}},
    {"rle8-literal-overflow.bmp", nullptr, 2, 2, {K, K, kIndex1, kIndex1}},
    {"rle8-eol-past-top.bmp", nullptr, 2, 2, {K, K, K, K}},
    {"rle8-trunc.bmp", "RLE data ends"},
    {"rle8-index-oob.bmp", nullptr, 2, 2, {K, K, K, K}},
    {"rle8-empty.bmp", "RLE data ends"},
    {"rle8-literal-trunc.bmp", "RLE data ends inside an absolute run"},
    {"rle4-run-overflow.bmp", nullptr, 3, 1, {kIndex1, 0x1A0E02, kIndex1}},
    {"rle-on-24bit.bmp", "RLE8 with 24 bits per pixel"},
    {"rle-topdown.bmp", "top-down"},
    {"bitfields-zero-masks.bmp", "all zero"},
    {"bitfields-overlap.bmp", "overlap"},
    {"bitfields-noncontig.bmp", "not contiguous"},
    {"bitfields-on-8bit.bmp", "bit fields with 8 bits per pixel"},
    {"comp-unknown.bmp", "unknown compression 99"},
    {"comp-jpeg-24.bmp", "JPEG"},
    {"planes-0.bmp", "plane count 0"},
    {"found-blitscaled-65022x2-rle8.bmp", "width 65022"},
    {"rle8-40000x40000.bmp", "width 40000"},
    {"key-green-rgb565.bmp", nullptr, 4, 1, {G, R, B, G}},  // pure green keys exactly
    {"key-green-rgb555.bmp", nullptr, 4, 1, {G, R, B, G}},
};

class EdgeCases : public testing::TestWithParam<Edge> {};

TEST_P(EdgeCases, DoWhatWeDecided) {
  const Edge& e = GetParam();
  const platform::BmpResult result = DecodeFile(TestData() / "bmp-edge" / e.name);
  if (e.refusal != nullptr) {
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find(e.refusal), std::string::npos) << result.reason;
    return;
  }
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.image.width, e.width);
  EXPECT_EQ(result.image.height, e.height);
  if (!e.pixels.empty()) {
    EXPECT_EQ(result.image.pixels, e.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(BmpEdge, EdgeCases, testing::ValuesIn(kEdge), FileCaseName<Edge>);

// The table and CASES.tsv name the same files, so a new case cannot go unjudged.
TEST(EdgeCasesList, MatchesCasesTsv) {
  std::ifstream tsv(TestData() / "bmp-edge/CASES.tsv");
  ASSERT_TRUE(tsv) << "CASES.tsv is missing";
  std::set<std::string> inTsv;
  std::string line;
  std::getline(tsv, line);  // the column names
  while (std::getline(tsv, line)) {
    if (!line.empty()) inTsv.insert(line.substr(0, line.find('\t')));
  }
  std::set<std::string> inTable;
  for (const Edge& e : kEdge) inTable.insert(e.name);
  EXPECT_EQ(inTable, inTsv);
  for (const std::string& name : BmpNames(TestData() / "bmp-edge")) EXPECT_TRUE(inTsv.count(name)) << name;
}

}  // namespace
