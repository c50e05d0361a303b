// The damage check: the frame composed from nothing beside the frame composed from its damage.
#include "soft/damage_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "soft/retained_compositor.h"

namespace platform {

void DamageCheck::Check(const PresentedFrame& frame, RetainedCompositor& primary) {
  if (++flips_ == 1) {
    std::fprintf(stderr, "korvel: damage check on: every shown frame is composed in full as well and compared\n");
  }
  const Image& got = frame.Pixels();
  // Only a list that covers the surface can be composed from nothing.
  if (primary.List().base != 0) {
    previous_.reset();
    return;
  }
  const int w = primary.Width(), h = primary.Height();
  // The whole frame composed from nothing, into pixels that start out as none of the frame's.
  if (!full_ || full_->width != w || full_->height != h) {
    full_ = std::make_unique<Image>(w, h);
  }
  std::fill(full_->pixels.begin(), full_->pixels.end(), 0xFEDCBA98u);
  primary.ComposeAllInto(full_);
  const Image& full = *full_;
  auto fail = [&](const char* what, int x, int y, std::uint32_t a, std::uint32_t b) {
    std::fprintf(stderr,
                 "korvel: damage check: flip %lld: pixel (%d, %d) %s 0x%08X, but 0x%08X composed in full\n",
                 static_cast<long long>(flips_), x, y, what, a, b);
    std::fflush(stderr);
    std::abort();
  };
  const std::size_t rowBytes = sizeof(std::uint32_t) * static_cast<std::size_t>(w);
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(&got.pixels[static_cast<std::size_t>(y) * w], &full.pixels[static_cast<std::size_t>(y) * w], rowBytes) == 0) continue;
    for (int x = 0; x < w; ++x) {
      if (got.At(x, y) != full.At(x, y)) fail("composed from damage is", x, y, got.At(x, y), full.At(x, y));
    }
  }
  // What the display was told: outside the damage, the frame is the one shown before.
  const FrameDamage& damage = frame.Damage();
  if (previous_ && !damage.full) {
    const Image& before = *previous_;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (before.At(x, y) == full.At(x, y)) continue;
        bool inside = false;
        for (int i = 0; i < damage.count && !inside; ++i) {
          const RECT& r = damage.rects[i];
          inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }
        if (!inside) fail("outside the frame's damage was left as shown before,", x, y, before.At(x, y), full.At(x, y));
      }
    }
  }
  std::swap(previous_, full_);
}

}  // namespace platform
