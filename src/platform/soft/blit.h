// The software blits every surface operation uses: keyed nearest-neighbour stretch and fill.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rect.h"
#include "platform/image.h"

namespace platform {

// True when `rect` is non-empty, not inverted and lies within a width x height surface.
bool RectFits(const RECT& rect, int width, int height);

// The nearest-neighbour sampling rule of every stretch: destination offset d (0 <= d < dstLen) takes
// source offset floor((d + 0.5) * srcLen / dstLen), computed exactly in integers; always < srcLen.
constexpr int NearestSourceOffset(std::int64_t d, std::int64_t srcLen, std::int64_t dstLen) {
  return static_cast<int>(((2 * d + 1) * srcLen) / (2 * dstLen));
}

// Stretches srcRect of `src` onto dstRect of `dst` by nearest-neighbour sampling. With `key`
// non-null, source pixels whose RGB (low 24 bits) equals *key's are skipped. Both rectangles must
// fit their images (RectFits) for anything to be written; the caller reports the refusal.
void StretchBlit(Image& dst, const RECT& dstRect, const Image& src, const RECT& srcRect,
                 const std::uint32_t* key);

// The same pixels as FillRect of the whole of `dst` with `fill` followed by StretchBlit, in one pass
// where the blit covers all of `dst` unscaled from another image (a key-coloured source pixel then
// takes `fill`, and the destination is never read).
void FillThenStretchBlit(Image& dst, std::uint32_t fill, const RECT& dstRect, const Image& src,
                         const RECT& srcRect, const std::uint32_t* key);

// Where a keyed picture is opaque: for each row, the runs of pixels whose RGB is not the key.
struct OpaqueRuns {
  struct Run {
    int begin = 0;  // first opaque column
    int end = 0;    // one past the last
  };
  std::uint32_t key = 0;             // the key they were found for (RGB)
  std::vector<std::size_t> rowFirst; // row y's runs are runs[rowFirst[y]] up to runs[rowFirst[y + 1]]
  std::vector<Run> runs;
};

// Finds the opaque runs of every row of `image` for `key` (RGB compared). Pure.
OpaqueRuns FindOpaqueRuns(const Image& image, std::uint32_t key);

// An unscaled keyed blit that copies only the opaque runs of `src` (found for the key in use): the
// same pixels as StretchBlit with that key. With `fill`, the same as FillThenStretchBlit, for a blit
// over the whole of `dst` only (the fill goes into the gaps between the runs). Returns false, writing
// nothing, when the rectangles do not fit or differ in size, when `runs` are not `src`'s size, when
// both images are the same one, or with `fill` when the blit does not cover all of `dst`.
bool BlitOpaqueRuns(Image& dst, const RECT& dstRect, const Image& src, const RECT& srcRect,
                    const OpaqueRuns& runs, const std::uint32_t* fill);

// Fills `rect` with `rgb`; a rectangle that does not fit (RectFits) writes nothing.
void FillRect(Image& dst, const RECT& rect, std::uint32_t rgb);

}  // namespace platform
