// The software blits: nearest-neighbour stretch with an optional colour key, and rectangle fill.
#include "soft/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "simd/row_loop.h"

namespace platform {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

// One unscaled row with the key: a key-coloured source pixel leaves the destination as it was.
KORVEL_ROW_LOOP
void CopyRowKeyed(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count,
                  std::uint32_t key) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t d = dst[i];
    dst[i] = ((s ^ key) & kRgbMask) == 0 ? d : s;
  }
}

// One unscaled row with the key over a row that was just filled with `fill`: the destination need not
// be read, so the row costs what a copy costs.
KORVEL_ROW_LOOP
void CopyRowKeyedOverFill(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count,
                          std::uint32_t key, std::uint32_t fill) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t s = src[i];
    dst[i] = ((s ^ key) & kRgbMask) == 0 ? fill : s;
  }
}

// One row of a fill.
KORVEL_ROW_LOOP
void FillRow(std::uint32_t* __restrict dst, int count, std::uint32_t rgb) {
  for (int i = 0; i < count; ++i) dst[i] = rgb;
}

// One stretched row through a precomputed column map.
KORVEL_ROW_LOOP
void StretchRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                const int* __restrict columns, int count) {
  for (int i = 0; i < count; ++i) dst[i] = src[columns[i]];
}

KORVEL_ROW_LOOP
void StretchRowKeyed(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                     const int* __restrict columns, int count, std::uint32_t key) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t s = src[columns[i]];
    const std::uint32_t d = dst[i];
    dst[i] = ((s ^ key) & kRgbMask) == 0 ? d : s;
  }
}

const std::uint32_t* PixelAt(const Image& image, int x, int y) {
  return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x;
}

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

bool RectFits(const RECT& rect, int width, int height) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         rect.right <= width && rect.bottom <= height;
}

void StretchBlit(Image& dst, const RECT& dstRect, const Image& src, const RECT& srcRect,
                 const std::uint32_t* key) {
  // Callers refuse such blits first; the check keeps a careless caller from writing out of bounds.
  if (!RectFits(dstRect, dst.width, dst.height) || !RectFits(srcRect, src.width, src.height)) return;
  // A blit within one image whose rectangles overlap reads a copy, so that every destination pixel
  // gets the source as it was before the blit.
  if (&dst == &src && Overlaps(dstRect, srcRect)) {
    const int w = srcRect.right - srcRect.left;
    const int h = srcRect.bottom - srcRect.top;
    Image copy(w, h);
    for (int y = 0; y < h; ++y) {
      std::memcpy(&copy.At(0, y), PixelAt(src, srcRect.left, srcRect.top + y), sizeof(std::uint32_t) * w);
    }
    StretchBlit(dst, dstRect, copy, RECT{0, 0, w, h}, key);
    return;
  }

  const int dstW = dstRect.right - dstRect.left;
  const int dstH = dstRect.bottom - dstRect.top;
  const int srcW = srcRect.right - srcRect.left;
  const int srcH = srcRect.bottom - srcRect.top;
  const std::uint32_t keyRgb = key ? (*key & kRgbMask) : 0;

  if (dstW == srcW && dstH == srcH) {
    for (int y = 0; y < dstH; ++y) {
      std::uint32_t* out = &dst.At(dstRect.left, dstRect.top + y);
      const std::uint32_t* in = PixelAt(src, srcRect.left, srcRect.top + y);
      if (key) {
        CopyRowKeyed(out, in, dstW, keyRgb);
      } else {
        std::memcpy(out, in, sizeof(std::uint32_t) * static_cast<std::size_t>(dstW));
      }
    }
    return;
  }

  // The column map, on the stack for every destination up to the virtual screen's width and more.
  constexpr int kStackColumns = 2048;
  int stackColumns[kStackColumns];
  std::vector<int> heapColumns;
  int* columns = stackColumns;
  if (dstW > kStackColumns) {
    heapColumns.resize(static_cast<std::size_t>(dstW));
    columns = heapColumns.data();
  }
  for (int x = 0; x < dstW; ++x) columns[x] = srcRect.left + NearestSourceOffset(x, srcW, dstW);

  for (int y = 0; y < dstH; ++y) {
    const int sy = srcRect.top + NearestSourceOffset(y, srcH, dstH);
    std::uint32_t* out = &dst.At(dstRect.left, dstRect.top + y);
    const std::uint32_t* in = PixelAt(src, 0, sy);
    if (key) {
      StretchRowKeyed(out, in, columns, dstW, keyRgb);
    } else {
      StretchRow(out, in, columns, dstW);
    }
  }
}

void FillThenStretchBlit(Image& dst, std::uint32_t fill, const RECT& dstRect, const Image& src,
                         const RECT& srcRect, const std::uint32_t* key) {
  const bool wholeUnscaled = &dst != &src && dstRect == RECT{0, 0, dst.width, dst.height} &&
                             RectFits(srcRect, src.width, src.height) &&
                             srcRect.right - srcRect.left == dst.width && srcRect.bottom - srcRect.top == dst.height;
  if (!wholeUnscaled) {
    FillRect(dst, RECT{0, 0, dst.width, dst.height}, fill);
    StretchBlit(dst, dstRect, src, srcRect, key);
    return;
  }
  const std::size_t rowBytes = sizeof(std::uint32_t) * static_cast<std::size_t>(dst.width);
  for (int y = 0; y < dst.height; ++y) {
    std::uint32_t* out = &dst.At(0, y);
    const std::uint32_t* in = PixelAt(src, srcRect.left, srcRect.top + y);
    if (key) {
      CopyRowKeyedOverFill(out, in, dst.width, *key & kRgbMask, fill);
    } else {
      std::memcpy(out, in, rowBytes);
    }
  }
}

OpaqueRuns FindOpaqueRuns(const Image& image, std::uint32_t key) {
  OpaqueRuns out;
  out.key = key & kRgbMask;
  out.rowFirst.reserve(static_cast<std::size_t>(image.height) + 1);
  for (int y = 0; y < image.height; ++y) {
    out.rowFirst.push_back(out.runs.size());
    const std::uint32_t* row = PixelAt(image, 0, y);
    int x = 0;
    while (x < image.width) {
      while (x < image.width && ((row[x] ^ out.key) & kRgbMask) == 0) ++x;
      const int begin = x;
      while (x < image.width && ((row[x] ^ out.key) & kRgbMask) != 0) ++x;
      if (x > begin) out.runs.push_back({begin, x});
    }
  }
  out.rowFirst.push_back(out.runs.size());
  return out;
}

bool BlitOpaqueRuns(Image& dst, const RECT& dstRect, const Image& src, const RECT& srcRect,
                    const OpaqueRuns& runs, const std::uint32_t* fill) {
  if (&dst == &src || !RectFits(dstRect, dst.width, dst.height) || !RectFits(srcRect, src.width, src.height)) {
    return false;
  }
  const int width = srcRect.right - srcRect.left;
  const int height = srcRect.bottom - srcRect.top;
  if (dstRect.right - dstRect.left != width || dstRect.bottom - dstRect.top != height ||
      runs.rowFirst.size() != static_cast<std::size_t>(src.height) + 1) {
    return false;
  }
  // With a fill, the fill goes exactly into the gaps of dstRect: a fill of dstRect, then the blit.
  for (int y = 0; y < height; ++y) {
    const int sy = srcRect.top + y;
    const std::uint32_t* in = PixelAt(src, 0, sy);
    std::uint32_t* out = &dst.At(dstRect.left, dstRect.top + y);
    int done = srcRect.left;  // source columns before this are written (or left as they are)
    const std::size_t last = runs.rowFirst[static_cast<std::size_t>(sy) + 1];
    for (std::size_t r = runs.rowFirst[static_cast<std::size_t>(sy)]; r < last; ++r) {
      const int begin = std::max(runs.runs[r].begin, srcRect.left);
      const int end = std::min(runs.runs[r].end, srcRect.right);
      if (begin >= end) continue;
      if (fill && begin > done) FillRow(out + (done - srcRect.left), begin - done, *fill);
      std::memcpy(out + (begin - srcRect.left), in + begin, sizeof(std::uint32_t) * static_cast<std::size_t>(end - begin));
      done = end;
    }
    if (fill && srcRect.right > done) FillRow(out + (done - srcRect.left), srcRect.right - done, *fill);
  }
  return true;
}

void FillRect(Image& dst, const RECT& rect, std::uint32_t rgb) {
  if (!RectFits(rect, dst.width, dst.height)) return;
  const int w = rect.right - rect.left;
  for (int y = rect.top; y < rect.bottom; ++y) FillRow(&dst.At(rect.left, y), w, rgb);
}

}  // namespace platform
