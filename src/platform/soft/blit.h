// The software blits every surface operation uses: keyed nearest-neighbour stretch and fill.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"
#include "platform/image.h"

namespace platform {

// True when `rect` is non-empty, not inverted and lies within a width x height surface.
bool RectFits(const RECT& rect, int width, int height);

// Stretches srcRect of `src` onto dstRect of `dst` by nearest-neighbour sampling. With `key`
// non-null, source pixels whose RGB (low 24 bits) equals *key's are skipped. Both rectangles must
// fit their images (RectFits); the caller refuses the blit otherwise.
void StretchBlit(Image& dst, const RECT& dstRect, const Image& src, const RECT& srcRect,
                 const std::uint32_t* key);

// Fills `rect` (which must fit) with `rgb`.
void FillRect(Image& dst, const RECT& rect, std::uint32_t rgb);

}  // namespace platform
