// The scene's pictures as the game loads them: sizes, the pure-green key without fringes, the blue
// bikini bottoms under the hotspot, a seamless ball spin, and byte-identical output on every run.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "support/temp_dir.h"

// Checks the generated BMP files pixel by pixel and byte by byte. AllPictures is the shared table
// of names, sizes and transparency; Load reads a file from KORVEL_BIN_DIR and decodes it, and the
// tests then count pixels that match the key, look green or blue, or differ between frames. The
// last tests start the generator as a child process, which gets this process's environment through
// environ, and compare its files with the build's.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Pixels are compared as 0xRRGGBB. The tests mask each one with 0xFFFFFF first, so whatever the
// decoder leaves in the top byte cannot affect a match.
constexpr std::uint32_t kKey = 0x00FF00;

struct Expected {
  std::string name;
  int width;
  int height;
  bool keyed;  // has transparent parts
};

// Both loops include their upper bound: 15 balls, 23 babes and 4 single pictures make 42 entries.
// The generator test compares this total with the number of files written, so a new picture needs
// an entry here.
std::vector<Expected> AllPictures() {
  std::vector<Expected> all;
  for (int i = 0; i <= 14; ++i) all.push_back({"ball" + std::to_string(i) + ".bmp", 100, 100, true});
  for (int i = 0; i <= 22; ++i) all.push_back({"babe" + std::to_string(i) + ".bmp", 250, 340, true});
  all.push_back({"sign.bmp", 160, 260, true});
  all.push_back({"rocks.bmp", 166, 314, true});
  all.push_back({"background.bmp", 640, 480, false});
  all.push_back({"splash.bmp", 300, 340, true});
  return all;
}

// A file that cannot be opened yields an empty vector rather than an error, so callers have to
// test for emptiness themselves. Binary mode keeps the bytes free of newline translation.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Failures are recorded with ADD_FAILURE because the fatal ASSERT macros cannot be used in a
// function that returns a value. The test therefore carries on with whatever image the decoder
// gave, which is why several callers assert a dimension before they look at pixels.
platform::Image Load(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadBytes(fs::path(KORVEL_BIN_DIR) / name);
  if (bytes.empty()) ADD_FAILURE() << name << " is missing or empty in " << KORVEL_BIN_DIR;
  platform::BmpResult result = platform::DecodeBmp(bytes);
  if (!result.ok) ADD_FAILURE() << name << ": " << result.reason;
  return std::move(result.image);
}

int Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
int Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(std::uint32_t p) { return p & 0xFF; }

// A colour a viewer would call green: what an edge blended with the key would look like.
bool IsNearGreen(std::uint32_t p) {
  // Green must be strong and also lead both other channels by 64. For example 0x40C040 has green
  // 192 against 64, a lead of 128, and counts; 0x80B080 leads by only 176 - 128 = 48 and does not.
  // The key itself is excluded, since it is the one green allowed.
  return p != kKey && Green(p) >= 128 && Green(p) - std::max(Red(p), Blue(p)) >= 64;
}

// Blue must lead red by 48 and green by 24. 0x2040A0 passes, with blue 160 against limits of 80
// and 88; 0x60A0B0 fails, because blue 176 is below green's 160 + 24 = 184.
bool IsBlue(std::uint32_t p) {
  return Blue(p) >= 96 && Blue(p) >= Red(p) + 48 && Blue(p) >= Green(p) + 24;
}

TEST(ArtPictures, EveryPictureDecodesWithTheLoaderAtItsLayerSize) {
  for (const Expected& e : AllPictures()) {
    SCOPED_TRACE(e.name);
    const platform::Image image = Load(e.name);
    EXPECT_EQ(image.width, e.width);
    EXPECT_EQ(image.height, e.height);
    // Uncompressed 24-bit with a BITMAPINFOHEADER, the plainest form any loader takes.
    const std::vector<std::uint8_t> bytes = ReadBytes(fs::path(KORVEL_BIN_DIR) / e.name);
    // A 14-byte file header and a 40-byte info header make 54 bytes. The check is fatal because
    // the lines below index into those headers.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[14], 40) << "info header size";
    EXPECT_EQ(bytes[28], 24) << "bits per pixel";
    // The compression field is four bytes long; their OR is zero only when every one of them is
    // zero.
    EXPECT_EQ(bytes[30] | bytes[31] | bytes[32] | bytes[33], 0) << "compression must be BI_RGB";
  }
}

TEST(ArtPictures, TransparencyIsExactlyTheKeyWithNoGreenFringe) {
  for (const Expected& e : AllPictures()) {
    SCOPED_TRACE(e.name);
    const platform::Image image = Load(e.name);
    // This has to be fatal: the loops below visit every position the image's width and height
    // promise, so the pixel store must really be that large.
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(e.width) * e.height);
    std::size_t keys = 0, fringe = 0;
    int firstFringeX = -1, firstFringeY = -1;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t p = image.At(x, y) & 0xFFFFFF;
        if (p == kKey) ++keys;
        // The count rises only for a near-green pixel, because && skips the increment otherwise.
        // It is still 0 just at the first such pixel, whose position is kept for the message.
        if (IsNearGreen(p) && fringe++ == 0) {
          firstFringeX = x;
          firstFringeY = y;
        }
      }
    }
    EXPECT_EQ(fringe, 0u) << "near-green pixels, the first at " << firstFringeX << "," << firstFringeY;
    if (e.keyed) {
      EXPECT_GT(keys, 0u);
      // Each sprite stands free: its corners are transparent.
      for (auto [x, y] : {std::pair{0, 0}, {e.width - 1, 0}, {0, e.height - 1}, {e.width - 1, e.height - 1}}) {
        EXPECT_EQ(image.At(x, y) & 0xFFFFFF, kKey) << "corner " << x << "," << y;
      }
    } else {
      EXPECT_EQ(keys, 0u) << "the backdrop is opaque everywhere";
    }
  }
}

TEST(ArtPictures, BallIsOpaqueInsideItsDiscAndTransparentOutside) {
  for (int frame = 0; frame <= 14; ++frame) {
    SCOPED_TRACE(frame);
    const platform::Image ball = Load("ball" + std::to_string(frame) + ".bmp");
    ASSERT_EQ(ball.width, 100);
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        // Distance is measured from the pixel's centre to the disc's centre at (50, 50). Pixel (0,
        // 50) lies about 49.502 away and must be key. The ring from 45 to 49.5 is left unjudged,
        // so the outline may fall either way there.
        const double d = std::hypot(x + 0.5 - 50, y + 0.5 - 50);
        const bool key = (ball.At(x, y) & 0xFFFFFF) == kKey;
        if (d < 45 && key) ++wrongInside;
        if (d > 49.5 && !key) ++wrongOutside;
      }
    }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
  }
}

// How many pixels differ between two pictures of the same size.
int CountDifferences(const platform::Image& a, const platform::Image& b) {
  int n = 0;
  // The index runs over the first picture's pixels only, so the second must hold at least as many.
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

TEST(ArtPictures, BallSpinStepsEvenlyAndFourteenLeadsOnToZero) {
  std::vector<platform::Image> frames;
  for (int frame = 0; frame <= 14; ++frame) frames.push_back(Load("ball" + std::to_string(frame) + ".bmp"));
  std::vector<int> steps;
  // The modulo closes the circle: step 14 compares frame 14 with frame 0, so a jump at the wrap
  // shows up like any other uneven step.
  for (int i = 0; i < 15; ++i) steps.push_back(CountDifferences(frames[i], frames[(i + 1) % 15]));
  std::vector<int> sorted = steps;
  std::sort(sorted.begin(), sorted.end());
  // With 15 sorted steps, index 7 is the middle one. Using the median keeps a single odd step from
  // shifting the limits it is judged by: a median of 1000 allows 501 to 1999.
  const int median = sorted[7];
  ASSERT_GT(median, 300) << "consecutive frames should show the ball turning";
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE("step from frame " + std::to_string(i) + " to " + std::to_string((i + 1) % 15));
    EXPECT_GT(steps[i], median / 2);
    EXPECT_LT(steps[i], median * 2);
  }
  // A frame two steps on differs more than the next one: the steps run one way round.
  for (int i = 0; i < 15; ++i) EXPECT_GT(CountDifferences(frames[i], frames[(i + 2) % 15]), steps[i]) << i;
}

TEST(ArtPictures, BlueBikiniBottomsCoverTheHotspotInEveryBabeFrame) {
  // The hotspot lies over columns 58 to 138 and rows 212 to 268 of the babe's picture.
  for (int frame = 0; frame <= 22; ++frame) {
    SCOPED_TRACE(frame);
    const platform::Image babe = Load("babe" + std::to_string(frame) + ".bmp");
    ASSERT_EQ(babe.width, 250);
    int blue = 0, total = 0;
    for (int y = 212; y <= 268; ++y) {
      for (int x = 58; x <= 138; ++x) {
        blue += IsBlue(babe.At(x, y) & 0xFFFFFF);
        ++total;
      }
    }
    // The rectangle is inclusive at both ends, 81 columns by 57 rows, or 4617 pixels, of which at
    // least 3078 must be blue. Multiplying both sides keeps the two-thirds test in whole numbers.
    EXPECT_GE(blue * 3, total * 2) << blue << " of " << total << " pixels are blue";
  }
}

TEST(ArtPictures, BabeStandsOnTheSandAndEveryFrameShowsAMove) {
  // All 23 frames are kept, since the pair comparisons at the end need frames far apart, such as
  // 18 with 3.
  std::vector<platform::Image> frames;
  for (int frame = 0; frame <= 22; ++frame) frames.push_back(Load("babe" + std::to_string(frame) + ".bmp"));
  for (int frame = 0; frame <= 22; ++frame) {
    SCOPED_TRACE(frame);
    const platform::Image& babe = frames[frame];
    ASSERT_EQ(babe.height, 340);
    int lowest = -1;
    for (int y = 0; y < babe.height; ++y) {
      for (int x = 0; x < babe.width; ++x) {
        // Rows run from top to bottom, so the last assignment is the lowest drawn row. A wholly
        // transparent picture leaves -1 and fails the check below.
        if ((babe.At(x, y) & 0xFFFFFF) != kKey) lowest = y;
      }
    }
    EXPECT_GE(lowest, 320) << "her feet are near the bottom of the picture";
    // The picture is not clipped at its sides or top: the figure fits inside.
    for (int y = 0; y < babe.height; ++y) {
      EXPECT_EQ(babe.At(0, y) & 0xFFFFFF, kKey) << "left edge, row " << y;
      EXPECT_EQ(babe.At(babe.width - 1, y) & 0xFFFFFF, kKey) << "right edge, row " << y;
    }
    for (int x = 0; x < babe.width; ++x) EXPECT_EQ(babe.At(x, 0) & 0xFFFFFF, kKey) << "top edge, column " << x;
  }
  // Neighbouring frames of each sequence differ visibly, and the reaction's end differs from frame 2.
  const std::pair<int, int> pairs[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8},
                                       {8, 9}, {9, 10}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16},
                                       {16, 17}, {17, 18}, {18, 3}, {19, 20}, {20, 21}, {21, 22}, {22, 2}};
  for (auto [a, b] : pairs) {
    EXPECT_GT(CountDifferences(frames[a], frames[b]), 400) << "frames " << a << " and " << b;
  }
}

// Runs the generator into dir and returns its exit status.
int RunGenerator(const fs::path& dir) {
  // posix_spawn takes pointers to mutable characters, so the arguments live in named strings that
  // outlast the call; the array must end in a null pointer.
  std::string program = KORVEL_ART_GENERATOR, flag = "--out", out = dir.string();
  char* argv[] = {program.data(), flag.data(), out.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // Only a normal exit has an exit code. A child ended by a signal gives -1, as a failed spawn or
  // wait does, so none of these can pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtPictures, TwoRunsOfTheGeneratorGiveTheBuildsBytes) {
  const korvel_test::TempDir temp;
  const fs::path& root = temp.path();
  const fs::path first = root / "first", second = root / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  ASSERT_EQ(RunGenerator(first), 0);
  ASSERT_EQ(RunGenerator(second), 0);
  for (const Expected& e : AllPictures()) {
    SCOPED_TRACE(e.name);
    const std::vector<std::uint8_t> a = ReadBytes(first / e.name);
    // Two missing files would both read as empty and compare equal, so emptiness is ruled out
    // first.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadBytes(second / e.name)) << "the two runs differ";
    EXPECT_TRUE(a == ReadBytes(fs::path(KORVEL_BIN_DIR) / e.name)) << "the build's copy differs";
  }
  // Every expected name has been found in the first directory by now, so an equal count means
  // there are no extra entries.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(first)) ++files;
  EXPECT_EQ(files, AllPictures().size()) << "the generator writes the 42 pictures and nothing else";
}

TEST(ArtPictures, GeneratorRefusesAnUnwritableDirectory) {
  EXPECT_NE(RunGenerator("/nonexistent-korvel-dir/pictures"), 0);
}

}  // namespace
