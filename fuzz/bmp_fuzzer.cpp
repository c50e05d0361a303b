// libFuzzer target: any bytes through DecodeBmp, then StretchNearest and a keyed blit of the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/soft/bmp_decoder.h"
#if KORVEL_FUZZ_BLIT
#include "platform/soft/blit.h"
#endif

namespace {

// A broken promise of the decoder is a finding, like a crash.
void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::BmpLimits limits;
  const platform::BmpResult result = platform::DecodeBmp(std::span<const std::uint8_t>(data, size), limits);
  if (!result.ok) {
    Require(!result.reason.empty());
    return 0;
  }
  const platform::Image& image = result.image;
  Require(image.width >= 1 && image.width <= limits.maxSide);
  Require(image.height >= 1 && image.height <= limits.maxSide);
  Require(static_cast<std::int64_t>(image.width) * image.height <= limits.maxPixels);
  Require(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (const std::uint32_t pixel : image.pixels) Require((pixel >> 24) == 0);

  // A size from the input, so that both shrinking and growing are exercised.
  const int width = 1 + static_cast<int>(size % 47);
  const int height = 1 + static_cast<int>((size / 47) % 31);
  const platform::Image small = platform::StretchNearest(image, width, height);
  Require(small.width == width && small.height == height);
  Require(small.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (width == image.width && height == image.height) Require(small.pixels == image.pixels);

#if KORVEL_FUZZ_BLIT
  const std::uint32_t key = 0x00FF00;
  platform::Image screen(64, 48, 0x123456);
  const platform::RECT whole{0, 0, image.width, image.height};
  const platform::RECT target{5, 3, 5 + width, 3 + height};
  if (platform::RectFits(target, screen.width, screen.height) &&
      platform::RectFits(whole, image.width, image.height)) {
    platform::StretchBlit(screen, target, image, whole, &key);
  }
  const platform::RECT smallWhole{0, 0, width, height};
  const platform::RECT corner{64 - width, 48 - height, 64, 48};
  if (platform::RectFits(corner, screen.width, screen.height)) {
    platform::StretchBlit(screen, corner, small, smallWhole, &key);
  }
#endif
  return 0;
}
