// Recorded drawing operations and the damage between two lists of them.
#include "soft/draw_list.h"

#include <algorithm>

namespace platform {

namespace {

bool Touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Lists compared operation by operation; beyond this the table would be large and damage is
// everything (a frame of the scene has about fifteen).
constexpr std::size_t kMaxCompared = 128;

}  // namespace

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool DrawOp::SameEffect(const DrawOp& o) const {
  if (kind != o.kind || !(dst == o.dst)) return false;
  switch (kind) {
    case Kind::Fill:
      return rgb == o.rgb;
    case Kind::Blit:
      return sourceContent == o.sourceContent && src == o.src && keyed == o.keyed && (!keyed || key == o.key);
    case Kind::Text:
      return rgb == o.rgb && x == o.x && y == o.y && text == o.text && font == o.font;
  }
  return false;
}

void DamageRegion::Add(const RECT& rect) {
  if (IsEmpty(rect)) return;
  RECT grown = rect;
  // Merging can make the box touch rectangles it did not touch before: go round until it settles.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
      if (Touch(rects_[i], grown)) {
        grown = Union(grown, rects_[i]);
        rects_[i] = rects_.back();
        rects_.pop_back();
        merged = true;
        break;
      }
    }
  }
  rects_.push_back(grown);
}

void DamageRegion::AddAll(int width, int height) {
  rects_.clear();
  rects_.push_back(RECT{0, 0, width, height});
}

std::int64_t DamageRegion::Area() const {
  std::int64_t area = 0;
  for (const RECT& r : rects_) area += static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
  return area;
}

FrameDamage DamageRegion::ToFrameDamage() const {
  FrameDamage damage;
  damage.full = false;
  if (static_cast<int>(rects_.size()) <= FrameDamage::kCapacity) {
    for (const RECT& r : rects_) damage.rects[damage.count++] = r;
    return damage;
  }
  // Too many: the first rectangles as they are, the rest in one box with the last.
  RECT rest = rects_[FrameDamage::kCapacity - 1];
  for (std::size_t i = FrameDamage::kCapacity; i < rects_.size(); ++i) rest = Union(rest, rects_[i]);
  for (int i = 0; i + 1 < FrameDamage::kCapacity; ++i) damage.rects[damage.count++] = rects_[static_cast<std::size_t>(i)];
  damage.rects[damage.count++] = rest;
  return damage;
}

bool DiffDamage(const DrawView& a, const DrawView& b, int width, int height, DamageRegion& out) {
  const RECT whole{0, 0, width, height};
  if (a.Empty() || b.Empty()) return false;
  if (a.list == b.list) {
    // One is the other with operations added.
    const std::size_t from = std::min(a.count, b.count), to = std::max(a.count, b.count);
    for (std::size_t i = from; i < to; ++i) out.Add(Intersect(a.list->ops[i].dst, whole));
    return true;
  }
  if (a.list->base != 0 || b.list->base != 0) return false;
  const std::size_t n = a.count, m = b.count;
  if (n > kMaxCompared || m > kMaxCompared) return false;
  const DrawOp* x = a.list->ops.data();
  const DrawOp* y = b.list->ops.data();

  // Common ends first: frames mostly differ in a few operations in the middle.
  std::size_t head = 0;
  while (head < n && head < m && x[head].SameEffect(y[head])) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && x[n - 1 - tail].SameEffect(y[m - 1 - tail])) ++tail;
  const std::size_t rn = n - head - tail, rm = m - head - tail;
  x += head;
  y += head;

  // lcs[i][j]: the longest common subsequence of x[i..] and y[j..].
  std::vector<std::uint16_t> lcs((rn + 1) * (rm + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * (rm + 1) + j]; };
  for (std::size_t i = rn; i-- > 0;) {
    for (std::size_t j = rm; j-- > 0;) {
      at(i, j) = x[i].SameEffect(y[j]) ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                       : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::size_t i = 0, j = 0;
  while (i < rn && j < rm) {
    if (x[i].SameEffect(y[j])) {
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      out.Add(Intersect(x[i++].dst, whole));
    } else {
      out.Add(Intersect(y[j++].dst, whole));
    }
  }
  for (; i < rn; ++i) out.Add(Intersect(x[i].dst, whole));
  for (; j < rm; ++j) out.Add(Intersect(y[j].dst, whole));
  return true;
}

}  // namespace platform
