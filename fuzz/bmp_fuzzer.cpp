// libFuzzer target: any bytes through DecodeBmp, then StretchNearest and the keyed blits of the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "bmp/bmp_decoder.h"
#include "soft/blit.h"

namespace {

// A broken promise of the decoder or of the blits is a finding, like a crash.
void Require(bool holds) {
  if (!holds) std::abort();
}

// Blits the decoded picture with rectangles and key chosen by the input's last bytes, so that every
// path of the blits is reached, and checks that the fast forms give the same pixels as the plain one.
void BlitDecoded(const platform::Image& image, const platform::Image& small, const std::uint8_t* data,
                 std::size_t size) {
  const std::uint32_t key = 0x00FF00;
  const std::uint32_t fill = 0x123456;
  platform::Image screen(64, 48, fill);
  platform::StretchBlit(screen, platform::RECT{5, 3, 5 + small.width, 3 + small.height}, image,
                        platform::RECT{0, 0, image.width, image.height}, &key);
  if (size < 9) return;
  const std::uint8_t* t = data + size - 9;
  const int sx = t[0] % image.width;
  const int sy = t[1] % image.height;
  const int sw = 1 + t[2] % (image.width - sx);
  const int sh = 1 + t[3] % (image.height - sy);
  const bool keyed = (t[8] & 1) != 0;
  const bool unscaled = (t[8] & 2) != 0;
  const int dx = t[4] % 64;
  const int dy = t[5] % 48;
  const int dw = unscaled ? sw : 1 + t[6] % (64 - dx);
  const int dh = unscaled ? sh : 1 + t[7] % (48 - dy);
  const platform::RECT src{sx, sy, sx + sw, sy + sh};
  const platform::RECT dst{dx, dy, dx + dw, dy + dh};
  const std::uint32_t* useKey = keyed ? &key : nullptr;

  // The plain form: fill, then stretch (which writes nothing when a rectangle does not fit).
  platform::Image plain(64, 48, 0);
  platform::FillRect(plain, platform::RECT{0, 0, 64, 48}, fill);
  platform::StretchBlit(plain, dst, image, src, useKey);

  platform::Image fused(64, 48, 0);
  platform::FillThenStretchBlit(fused, fill, dst, image, src, useKey);
  Require(fused.pixels == plain.pixels);

  // Over exactly the source rectangle's size, the one-pass form takes its fast path.
  platform::Image whole(sw, sh, 0);
  const platform::RECT all{0, 0, sw, sh};
  platform::FillThenStretchBlit(whole, fill, all, image, src, useKey);
  platform::Image wholePlain(sw, sh, fill);
  platform::StretchBlit(wholePlain, all, image, src, useKey);
  Require(whole.pixels == wholePlain.pixels);

  if (keyed && platform::RectFits(dst, 64, 48) && dw == sw && dh == sh) {
    const platform::OpaqueRuns runs = platform::FindOpaqueRuns(image, key);
    platform::Image byRuns(64, 48, fill);
    Require(platform::BlitOpaqueRuns(byRuns, dst, image, src, runs, nullptr));
    Require(byRuns.pixels == plain.pixels);
    platform::Image wholeByRuns(sw, sh, 0);
    Require(platform::BlitOpaqueRuns(wholeByRuns, all, image, src, runs, &fill));
    Require(wholeByRuns.pixels == wholePlain.pixels);
  }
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

  BlitDecoded(image, small, data, size);
  return 0;
}
