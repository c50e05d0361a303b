// The pixel checks between our frame and SDL's.
#include "pixel_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "soft/blit.h"

namespace bench {

namespace {

// The most a channel of a partially covered text pixel may differ between the two blends: SDL 2.26's
// per-pixel alpha blend approximates the division by 255 and is off the exact mix by up to 3 levels
// (measured over every coverage, fore and back value); ours is the exact mix, rounded.
constexpr int kTextTolerance = 3;

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

struct Difference {
  long pixels = 0;
  int most = 0;
  long outsidePartialCoverage = 0;  // differing pixels where no line's coverage is partial
  int firstX = -1;
  int firstY = -1;
};

// `partial` marks pixels where some line's coverage is strictly between 0 and 255; null: none.
Difference Compare(const platform::Image& ours, const platform::Image& theirs, const std::vector<bool>* partial) {
  Difference d;
  for (int y = 0; y < ours.height; ++y) {
    for (int x = 0; x < ours.width; ++x) {
      const std::uint32_t a = ours.At(x, y) & 0x00FFFFFFu;
      const std::uint32_t b = theirs.At(x, y) & 0x00FFFFFFu;
      if (a == b) continue;
      ++d.pixels;
      d.most = std::max(d.most, ChannelDifference(a, b));
      const std::size_t index = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
      if (partial == nullptr || !(*partial)[index]) {
        if (d.outsidePartialCoverage++ == 0) {
          d.firstX = x;
          d.firstY = y;
        }
      }
    }
  }
  return d;
}

// The source offset that SDL 2.26's scaled blit samples for destination offset d: a 16.16 step
// truncated towards zero, started at half a step. Where (d + 0.5) * srcLen / dstLen is a whole
// number the truncation lands one source pixel short of the exact nearest-neighbour rule.
int SdlSourceOffset(int d, int srcLen, int dstLen) {
  const long long step = (static_cast<long long>(srcLen) << 16) / dstLen;
  return static_cast<int>((step / 2 + d * step) >> 16);
}

// Our frame with one change: the ball is first sampled with SDL's offsets into a side x side image,
// which is then blitted unscaled. Everything else is the benchmark frame's own calls.
void ComposeOursWithSdlSampledBall(BenchScene& scene, int side, bool withText) {
  const SpriteRects ball = scene.layout.BallAt(side);
  const platform::Image& source = PixelsOf(scene.ball);
  const int srcW = ball.src.right - ball.src.left;
  const int srcH = ball.src.bottom - ball.src.top;
  const int dstW = ball.dst.right - ball.dst.left;
  const int dstH = ball.dst.bottom - ball.dst.top;
  platform::Image sampled(dstW, dstH);
  for (int y = 0; y < dstH; ++y) {
    for (int x = 0; x < dstW; ++x) {
      sampled.At(x, y) = source.At(ball.src.left + SdlSourceOffset(x, srcW, dstW), ball.src.top + SdlSourceOffset(y, srcH, dstH));
    }
  }
  platform::DirectDrawSurface7& back = *scene.back;
  const SceneLayout& layout = scene.layout;
  const std::uint32_t key = scene.ball->SourceKey();
  back.Blt(kWholeScreen, scene.backdrop.get(), kWholeScreen, kSpriteBlt);
  back.Blt(layout.rocks.dst, scene.rocks.get(), layout.rocks.src, kSpriteBlt);
  back.Blt(layout.sign.dst, scene.sign.get(), layout.sign.src, kSpriteBlt);
  platform::StretchBlit(back.Pixels(), ball.dst, sampled, platform::RECT{0, 0, dstW, dstH}, &key);
  back.Blt(layout.babe.dst, scene.babe.get(), layout.babe.src, kSpriteBlt);
  if (!withText) return;
  for (const OverlayLine& line : layout.lines) {
    back.SetFont(line.font);
    back.SetForeColor(line.colour);
    back.DrawText(line.x, line.y, line.text, false);
  }
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", v & 0xFFFFFFu);
  return text;
}

}  // namespace

bool FramesMatch(BenchScene& ours, SdlScene& sdl, std::ostream& out) {
  std::vector<bool> partial(640 * 480, false);
  long partialPixels = 0;
  for (const platform::Image& line : OverlayCoverage(ours.layout)) {
    for (std::size_t i = 0; i < line.pixels.size(); ++i) {
      const std::uint32_t a = line.pixels[i] & 0xFF;
      if (a != 0 && a != 255 && !partial[i]) {
        partial[i] = true;
        ++partialPixels;
      }
    }
  }

  bool ok = true;
  int mostText = 0;
  long mostTextPixels = 0;
  for (int side : kBallSides) {
    for (bool rle : {false, true}) {
      for (bool withText : {false, true}) {
        ClearOurBackBuffer(ours);
        ComposeOursWithSdlSampledBall(ours, side, withText);
        sdl.Clear();
        sdl.Compose(side, rle, withText);
        const platform::Image theirs = sdl.Snapshot();
        const platform::Image& mine = PixelsOf(ours.back);
        const Difference d = Compare(mine, theirs, withText ? &partial : nullptr);
        const bool fine = d.outsidePartialCoverage == 0 && d.most <= (withText ? kTextTolerance : 0);
        if (!fine) {
          ok = false;
          out << "pixel check FAILED: ball " << side << (rle ? ", SDL with RLE" : ", SDL keyed")
              << (withText ? ", with text" : ", sprites only") << ": " << d.pixels << " pixels differ (by up to "
              << d.most << " levels)";
          if (d.firstX >= 0) {
            out << ", first at " << d.firstX << "," << d.firstY << ": ours " << Hex(mine.At(d.firstX, d.firstY))
                << ", SDL " << Hex(theirs.At(d.firstX, d.firstY));
          }
          out << '\n';
        }
        if (withText) {
          mostText = std::max(mostText, d.most);
          mostTextPixels = std::max(mostTextPixels, d.pixels);
        }
      }
    }
  }
  if (ok) {
    out << "pixel check: sprites identical to SDL's for every ball side, with and without RLE; text: "
        << mostTextPixels << " of " << partialPixels << " partially covered pixels differ, by at most "
        << mostText << " level" << (mostText == 1 ? "" : "s")
        << " (SDL's blend approximates the division by 255; ours is exact); ball: identical but where SDL's\n"
        << "  truncated 16.16 stretch step samples one source pixel short of an exact tie\n";
  }
  ClearOurBackBuffer(ours);
  sdl.Clear();
  return ok;
}

}  // namespace bench
