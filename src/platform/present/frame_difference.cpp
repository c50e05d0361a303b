// Row-by-row comparison against the last frame shown.
#include "present/frame_difference.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// What a rectangle costs beyond its pixels, in pixels: one more pass of the scaler and one more
// request to the window system. A row whose changed span would widen a band by more than this
// starts a band of its own.
constexpr std::int64_t kBandCost = 256;

std::int64_t Area(const RECT& r) { return static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

void FrameDifference::Bands(const std::uint32_t* pixels, const RECT& area) {
  const int x0 = std::clamp(area.left, 0, width_);
  const int x1 = std::clamp(area.right, 0, width_);
  const int y0 = std::clamp(area.top, 0, height_);
  const int y1 = std::clamp(area.bottom, 0, height_);
  if (x1 <= x0) return;
  bool open = false;
  RECT band{};
  for (int y = y0; y < y1; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * width_;
    const std::uint32_t* now = pixels + start;
    const std::uint32_t* before = copy_.data() + start;
    if (std::memcmp(now + x0, before + x0, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t)) == 0) {
      if (open) bands_.push_back(band);
      open = false;
      continue;
    }
    int first = x0;
    while (now[first] == before[first]) ++first;
    int last = x1 - 1;
    while (now[last] == before[last]) --last;
    const RECT row{first, y, last + 1, y + 1};
    if (open) {
      // The row joins the band where the pixels the union adds cost less than a band of its own.
      const RECT joined = Union(band, row);
      if (Area(joined) - Area(band) <= Area(row) + kBandCost) {
        band = joined;
        continue;
      }
      bands_.push_back(band);
    }
    band = row;
    open = true;
  }
  if (open) bands_.push_back(band);
}

FrameDamage FrameDifference::Next(const Image& frame, const FrameDamage& given) {
  const int width = frame.width;
  const int height = frame.height;
  const std::uint32_t* pixels = frame.pixels.data();
  FrameDamage damage;
  if (width <= 0 || height <= 0 || width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    copy_.assign(pixels, pixels + static_cast<std::size_t>(std::max(0, width)) * std::max(0, height));
    return damage;  // full
  }
  // Only where something may have changed is compared: the given damage, or the whole frame.
  bands_.clear();
  if (given.full) {
    Bands(pixels, RECT{0, 0, width, height});
  } else {
    for (int i = 0; i < given.count; ++i) Bands(pixels, given.rects[i]);
  }
  // Past the capacity, the two neighbours whose union adds the fewest pixels become one, until the
  // bands fit: never less than changed.
  while (bands_.size() > static_cast<std::size_t>(FrameDamage::kCapacity)) {
    std::size_t best = 0;
    std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i + 1 < bands_.size(); ++i) {
      const std::int64_t cost = Area(Union(bands_[i], bands_[i + 1])) - Area(bands_[i]) - Area(bands_[i + 1]);
      if (cost < bestCost) {
        bestCost = cost;
        best = i;
      }
    }
    bands_[best] = Union(bands_[best], bands_[best + 1]);
    bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  damage.full = false;
  for (const RECT& r : bands_) {
    damage.rects[damage.count++] = r;
    // The copy takes the changed pixels; everything else in it is already the frame's.
    for (int y = r.top; y < r.bottom; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * width + r.left;
      std::memcpy(copy_.data() + start, pixels + start, static_cast<std::size_t>(r.right - r.left) * sizeof(std::uint32_t));
    }
  }
  return damage;
}

}  // namespace platform
