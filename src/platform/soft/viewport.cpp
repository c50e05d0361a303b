// The viewport arithmetic: aspect-kept fit, the filtering plan, and window points back to virtual pixels.
#include "soft/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// a * b / c rounded to nearest (halves up), for non-negative values, without overflow for screen sizes.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  return static_cast<int>((2 * a * b + c) / (2 * c));
}

}  // namespace

const char* ScaleModeName(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::kSharp: return "sharp";
    case ScaleMode::kInteger: return "integer";
    case ScaleMode::kNearest: return "nearest";
    case ScaleMode::kSmooth: return "smooth";
  }
  return "sharp";
}

std::optional<ScaleMode> ParseScaleMode(const char* name) {
  if (name == nullptr) return std::nullopt;
  for (const ScaleMode mode : {ScaleMode::kSharp, ScaleMode::kInteger, ScaleMode::kNearest, ScaleMode::kSmooth}) {
    if (std::strcmp(name, ScaleModeName(mode)) == 0) return mode;
  }
  return std::nullopt;
}

Viewport FitViewport(int outputWidth, int outputHeight, int virtualWidth, int virtualHeight, ScaleMode mode) {
  Viewport viewport;
  if (outputWidth <= 0 || outputHeight <= 0 || virtualWidth <= 0 || virtualHeight <= 0) return viewport;

  ViewRect& dest = viewport.dest;
  const int wholeFit = std::min(outputWidth / virtualWidth, outputHeight / virtualHeight);
  if (mode == ScaleMode::kInteger && wholeFit >= 1) {
    dest.w = virtualWidth * wholeFit;
    dest.h = virtualHeight * wholeFit;
  } else {
    // Compare the aspects exactly in integers: the narrower side decides the scale.
    const std::int64_t widthSide = std::int64_t{outputWidth} * virtualHeight;
    const std::int64_t heightSide = std::int64_t{outputHeight} * virtualWidth;
    if (widthSide <= heightSide) {
      dest.w = outputWidth;
      dest.h = std::max(1, MulDivRound(outputWidth, virtualHeight, virtualWidth));
    } else {
      dest.h = outputHeight;
      dest.w = std::max(1, MulDivRound(outputHeight, virtualWidth, virtualHeight));
    }
  }
  dest.x = (outputWidth - dest.w) / 2;
  dest.y = (outputHeight - dest.h) / 2;

  if (dest.w % virtualWidth == 0 && dest.h == dest.w / virtualWidth * virtualHeight) {
    viewport.wholeScale = dest.w / virtualWidth;
    viewport.upscale = viewport.wholeScale;
  } else {
    // Enlarge sharply to the next whole multiple, so that the linear step only ever reduces.
    viewport.upscale = std::max(1, (dest.w + virtualWidth - 1) / virtualWidth);
  }
  switch (mode) {
    case ScaleMode::kSharp:
    case ScaleMode::kInteger:
      // Whole multiples stay exact; others (and, for integer, an output smaller than the screen) are
      // enlarged sharply and reduced once, or only reduced where the picture is smaller.
      if (viewport.wholeScale > 0) {
        viewport.filter = ScaleFilter::kNearest;
      } else {
        viewport.filter = viewport.upscale > 1 ? ScaleFilter::kSharp : ScaleFilter::kLinear;
      }
      break;
    case ScaleMode::kNearest:
      viewport.filter = ScaleFilter::kNearest;
      break;
    case ScaleMode::kSmooth:
      viewport.filter = viewport.wholeScale == 1 ? ScaleFilter::kNearest : ScaleFilter::kLinear;
      break;
  }
  if (viewport.filter != ScaleFilter::kSharp) viewport.upscale = viewport.wholeScale > 0 ? viewport.wholeScale : 1;
  return viewport;
}

std::optional<VirtualPoint> WindowPointToVirtual(int windowX, int windowY, int windowWidth, int windowHeight,
                                                 int outputWidth, int outputHeight, const Viewport& viewport,
                                                 int virtualWidth, int virtualHeight) {
  const ViewRect& dest = viewport.dest;
  if (windowWidth <= 0 || windowHeight <= 0 || dest.w <= 0 || dest.h <= 0 || virtualWidth <= 0 ||
      virtualHeight <= 0) {
    return std::nullopt;
  }
  if (windowX < 0 || windowY < 0 || windowX >= windowWidth || windowY >= windowHeight) return std::nullopt;

  // The centre of the window point, in output pixels.
  const double outX = (windowX + 0.5) * outputWidth / windowWidth;
  const double outY = (windowY + 0.5) * outputHeight / windowHeight;
  if (outX < dest.x || outY < dest.y || outX >= dest.x + dest.w || outY >= dest.y + dest.h) return std::nullopt;

  const int x = static_cast<int>(std::floor((outX - dest.x) * virtualWidth / dest.w));
  const int y = static_cast<int>(std::floor((outY - dest.y) * virtualHeight / dest.h));
  return VirtualPoint{std::clamp(x, 0, virtualWidth - 1), std::clamp(y, 0, virtualHeight - 1)};
}

}  // namespace platform
