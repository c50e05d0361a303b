// The viewport arithmetic: aspect-kept fit, the filtering plan, and window points back to virtual pixels.
#include "soft/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// a * b / c rounded to nearest (halves up), for non-negative values, without overflow for screen sizes.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  return static_cast<int>((2 * a * b + c) / (2 * c));
}

}  // namespace

Viewport FitViewport(int outputWidth, int outputHeight, int virtualWidth, int virtualHeight) {
  Viewport viewport;
  if (outputWidth <= 0 || outputHeight <= 0 || virtualWidth <= 0 || virtualHeight <= 0) return viewport;

  ViewRect& dest = viewport.dest;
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
  dest.x = (outputWidth - dest.w) / 2;
  dest.y = (outputHeight - dest.h) / 2;

  if (dest.w % virtualWidth == 0 && dest.h == dest.w / virtualWidth * virtualHeight) {
    viewport.wholeScale = dest.w / virtualWidth;
    viewport.upscale = viewport.wholeScale;
  } else {
    // Enlarge sharply to the next whole multiple, so that the linear step only ever reduces.
    viewport.upscale = std::max(1, (dest.w + virtualWidth - 1) / virtualWidth);
  }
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
