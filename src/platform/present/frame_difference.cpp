// Row-by-row comparison against the last frame shown.
#include "present/frame_difference.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Adds `rect` to the damage; past the capacity it joins the last rectangle, so nothing is lost.
void Add(FrameDamage& damage, const RECT& rect) {
  if (damage.count < FrameDamage::kCapacity) {
    damage.rects[damage.count++] = rect;
    return;
  }
  RECT& last = damage.rects[FrameDamage::kCapacity - 1];
  last = RECT{std::min(last.left, rect.left), std::min(last.top, rect.top), std::max(last.right, rect.right),
              std::max(last.bottom, rect.bottom)};
}

}  // namespace

FrameDamage FrameDifference::Next(const Image& frame, const FrameDamage& given) {
  const int width = frame.width;
  const int height = frame.height;
  const std::uint32_t* pixels = frame.pixels.data();
  const auto row = [&](const std::uint32_t* base, int y) { return base + static_cast<std::size_t>(y) * width; };
  FrameDamage damage;
  if (width <= 0 || height <= 0 || width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    copy_.assign(pixels, pixels + static_cast<std::size_t>(std::max(0, width)) * std::max(0, height));
    return damage;  // full
  }
  if (!given.full) {
    damage = given;
  } else {
    damage.full = false;
    int top = -1;  // the band of consecutive differing rows being gathered, and its columns
    int left = 0;
    int right = 0;
    for (int y = 0; y <= height; ++y) {
      const bool differs = y < height && std::memcmp(row(pixels, y), row(copy_.data(), y), width * sizeof(std::uint32_t)) != 0;
      if (!differs) {
        if (top >= 0) Add(damage, RECT{left, top, right, y});
        top = -1;
        continue;
      }
      const std::uint32_t* now = row(pixels, y);
      const std::uint32_t* before = row(copy_.data(), y);
      int first = 0;
      while (now[first] == before[first]) ++first;
      int last = width - 1;
      while (now[last] == before[last]) --last;
      if (top < 0) {
        top = y;
        left = first;
        right = last + 1;
      } else {
        left = std::min(left, first);
        right = std::max(right, last + 1);
      }
    }
  }
  for (int i = 0; i < damage.count; ++i) {
    const RECT& r = damage.rects[i];
    const int x0 = std::clamp(r.left, 0, width);
    const int x1 = std::clamp(r.right, 0, width);
    for (int y = std::clamp(r.top, 0, height); y < std::clamp(r.bottom, 0, height) && x1 > x0; ++y) {
      std::memcpy(copy_.data() + static_cast<std::size_t>(y) * width + x0, row(pixels, y) + x0,
                  static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    }
  }
  return damage;
}

}  // namespace platform
