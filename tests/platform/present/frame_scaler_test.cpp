// The frame scaler against a plain reference: the intermediate enlarged with nearest filtering, then
// sampled linearly in floating point; and its damage areas against what really changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "present/frame_scaler.h"

namespace platform {
namespace {

// Scales random source pictures with FrameScaler and compares the output with a slow
// floating-point calculation of each pixel. FitViewport turns a case's output size and mode into a
// viewport, and both the scaler and the reference work from that one viewport, so a wrong choice
// of viewport would not show here. The first test checks whole pictures and the untouched bars.
// The second repaints only the area OutputArea returns for a change and expects the same buffer as
// a full repaint.
constexpr int kWidth = 64;  // a small virtual screen of the real one's 4:3 aspect
constexpr int kHeight = 48;
// Its top byte is set while Pattern masks that byte off, so no source pixel can equal it and an
// untouched output pixel stays recognisable.
constexpr std::uint32_t kSentinel = 0xDEADBEEF;

// The standard fixes the sequence of mt19937 for a given seed, so a failure repeats with the same
// pixels.
std::vector<std::uint32_t> Pattern(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (std::uint32_t& p : pixels) p = random() & 0xFFFFFFU;
  return pixels;
}

// Rows are packed, so width is also the row length handed to Scale.
struct Output {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
  Output(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, kSentinel) {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The reference: nearest to `factor` times the screen, then a linear sample at each output pixel's
// centre, clamped at the edges, in double; nearest filtering is the source pixel under the centre.
struct Enlarged {
  int factor;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Each source pixel becomes a block of factor by factor: with factor 2, column 5 reads source
// column 2. Filters other than kSharp use factor 1, which makes the result a plain copy.
Enlarged Enlarge(const std::vector<std::uint32_t>& source, const Viewport& viewport) {
  const int factor = viewport.filter == ScaleFilter::kSharp ? viewport.upscale : 1;
  Enlarged big{factor, kWidth * factor, kHeight * factor, {}};
  big.pixels.resize(static_cast<std::size_t>(big.width) * big.height);
  for (int by = 0; by < big.height; ++by) {
    for (int bx = 0; bx < big.width; ++bx) {
      big.pixels[static_cast<std::size_t>(by) * big.width + bx] = source[(by / factor) * kWidth + bx / factor];
    }
  }
  return big;
}

// The pixel must lie inside dest: the nearest branch does not clamp, so one left of it would give
// a negative column. `enlarged` must come from the same source and viewport.
std::uint32_t Reference(const std::vector<std::uint32_t>& source, const Enlarged& enlarged, const Viewport& viewport,
                        int x, int y) {
  const ViewRect& d = viewport.dest;
  if (viewport.filter == ScaleFilter::kNearest) {
    const int sx = static_cast<int>(std::floor((x - d.x + 0.5) * kWidth / d.w));
    const int sy = static_cast<int>(std::floor((y - d.y + 0.5) * kHeight / d.h));
    return source[static_cast<std::size_t>(sy) * kWidth + sx];
  }
  const int bigW = enlarged.width;
  const int bigH = enlarged.height;
  const std::vector<std::uint32_t>& big = enlarged.pixels;
  // Subtracting 0.5 measures from pixel centres. Enlarging 128 columns to 137, the first pixel
  // lands at about -0.03 and is clamped to 0, the last at about 127.03 and is clamped to 127.
  const double px = std::clamp((x - d.x + 0.5) * bigW / d.w - 0.5, 0.0, bigW - 1.0);
  const double py = std::clamp((y - d.y + 0.5) * bigH / d.h - 0.5, 0.0, bigH - 1.0);
  const int x0 = static_cast<int>(px);
  const int y0 = static_cast<int>(py);
  // At the last column x0 is already bigW - 1, so the neighbour is held there rather than read
  // from the next row.
  const int x1 = std::min(x0 + 1, bigW - 1);
  const int y1 = std::min(y0 + 1, bigH - 1);
  const double fx = px - x0;
  const double fy = py - y0;
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const auto c = [&](int bx, int by) { return double((big[static_cast<std::size_t>(by) * bigW + bx] >> shift) & 0xFF); };
    const double top = c(x0, y0) * (1 - fx) + c(x1, y0) * fx;
    const double bottom = c(x0, y1) * (1 - fx) + c(x1, y1) * fx;
    // Rounding happens once, after both mixes. A mix of bytes stays within 0 to 255, so it cannot
    // spill into the next channel.
    result |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
  }
  return result;
}

// Takes the largest gap of the three low bytes and ignores the top one: 0x102030 against 0x122031
// gives 2.
int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

struct Case {
  const char* what;
  int width;
  int height;
  ScaleMode mode;
};

// Both tests run over this table; `what` only labels a failure.
const Case kCases[] = {
    {"the same size", kWidth, kHeight, ScaleMode::kSharp},
    {"twice, exact", 2 * kWidth, 2 * kHeight, ScaleMode::kSharp},
    {"three times in a wide output, exact with bars", 3 * kWidth + 40, 3 * kHeight, ScaleMode::kSharp},
    {"1.6 times, sharp (as 1366 x 768)", 137, 77, ScaleMode::kSharp},
    {"2.25 times, sharp (as 1920 x 1080)", 192, 108, ScaleMode::kSharp},
    {"1.25 times, sharp", 80, 60, ScaleMode::kSharp},
    {"reduced, linear", 40, 30, ScaleMode::kSharp},
    {"1.6 times, nearest alone", 137, 77, ScaleMode::kNearest},
    {"1.6 times, linear alone", 137, 77, ScaleMode::kSmooth},
    {"the largest whole multiple", 137, 77, ScaleMode::kInteger},
};

TEST(FrameScaler, MatchesThePlainReferenceAndWritesOnlyInsideDest) {
  const std::vector<std::uint32_t> source = Pattern(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Viewport viewport = FitViewport(c.width, c.height, kWidth, kHeight, c.mode);
    FrameScaler scaler;
    scaler.Configure(viewport, kWidth, kHeight);
    Output out(c.width, c.height);
    scaler.Scale(source.data(), kWidth, out.pixels.data(), out.width, ViewRect{0, 0, c.width, c.height});
    // Nearest filtering copies source pixels without mixing, so no rounding tolerance is due.
    const bool exact = viewport.filter == ScaleFilter::kNearest;
    const Enlarged enlarged = Enlarge(source, viewport);
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const ViewRect& d = viewport.dest;
        const bool inside = x >= d.x && y >= d.y && x < d.x + d.w && y < d.y + d.h;
        if (!inside) {
          ASSERT_EQ(out.At(x, y), kSentinel) << "written in the bars at " << x << ", " << y;
          continue;
        }
        worst = std::max(worst, ChannelDifference(out.At(x, y), Reference(source, enlarged, viewport, x, y)));
        if (exact) {
          ASSERT_EQ(out.At(x, y), Reference(source, enlarged, viewport, x, y)) << x << ", " << y;
        }
      }
    }
    // Weights in 1/256 and two roundings: within 2 levels of the exact mix.
    EXPECT_LE(worst, 2);
  }
}

TEST(FrameScaler, ScalingOnlyTheOutputAreaOfAChangeGivesTheWholeNewPicture) {
  const std::vector<std::uint32_t> before = Pattern(2);
  // One generator runs on through all cases, so successive changes get different pixels.
  std::mt19937 random(3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Viewport viewport = FitViewport(c.width, c.height, kWidth, kHeight, c.mode);
    FrameScaler scaler;
    scaler.Configure(viewport, kWidth, kHeight);
    // The last two overhang the screen: the one at -5 touches only columns and rows 0 to 2, the
    // other only columns 61 to 63 and rows 40 to 47.
    const ViewRect changes[] = {{0, 0, 1, 1},   {kWidth - 1, kHeight - 1, 1, 1}, {10, 7, 5, 9},
                                {0, 20, kWidth, 1}, {-5, -5, 8, 8}, {kWidth - 3, 40, 10, 20}};
    for (const ViewRect& change : changes) {
      std::vector<std::uint32_t> after = before;
      // The loops clip the change to the screen to stay within `after`, while OutputArea below
      // gets it unclipped.
      for (int y = std::max(0, change.y); y < std::min(kHeight, change.y + change.h); ++y) {
        for (int x = std::max(0, change.x); x < std::min(kWidth, change.x + change.w); ++x) after[y * kWidth + x] = random() & 0xFFFFFFU;
      }
      Output full(c.width, c.height);
      scaler.Scale(after.data(), kWidth, full.pixels.data(), full.width, ViewRect{0, 0, c.width, c.height});
      Output partial(c.width, c.height);
      scaler.Scale(before.data(), kWidth, partial.pixels.data(), partial.width, ViewRect{0, 0, c.width, c.height});
      // With linear filtering a source pixel also affects output pixels beyond its own footprint.
      // An area too small would leave old pixels there and the buffers would differ.
      const ViewRect area = scaler.OutputArea(change);
      ASSERT_GT(area.w, 0);
      scaler.Scale(after.data(), kWidth, partial.pixels.data(), partial.width, area);
      ASSERT_EQ(partial.pixels, full.pixels) << "change at " << change.x << ", " << change.y;
    }
    // Column kWidth is the first one past the right edge, so the rectangle touches the screen
    // without overlapping it.
    EXPECT_EQ(scaler.OutputArea(ViewRect{kWidth, 0, 4, 4}).w, 0) << "outside the screen";
    EXPECT_EQ(scaler.OutputArea(ViewRect{3, 3, 0, 4}).w, 0) << "empty";
  }
}

}  // namespace
}  // namespace platform
