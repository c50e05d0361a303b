// A rendered line as glyph coverage bytes, and its blend onto an XRGB8888 image in any colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image.h"

namespace platform {

// Coverage 0 (background) to 255 (fully inside a glyph), row-major, with each row's span of
// non-zero coverage so that a blend touches only the rows and columns that glyphs reach.
struct TextCoverage {
  struct Span {
    int first = 0;  // first column with coverage
    int end = 0;    // one past the last such column; first == end: the row is empty
  };
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height
  std::vector<Span> rows;           // height entries

  std::size_t Bytes() const { return alpha.size() + rows.size() * sizeof(Span); }
};

// Builds the coverage of a width x height line from its bytes (width * height). Pure.
TextCoverage MakeCoverage(int width, int height, std::vector<std::uint8_t> alpha);

// Blends `coverage` onto `dst` in `rgb` (0x00RRGGBB) with its top-left corner at x, y, clipped to
// `dst`: full coverage writes `rgb` exactly, zero coverage leaves the pixel as it was, and partial
// coverage mixes the two in proportion, each channel rounded to nearest. The top byte of every
// pixel is kept. Pure.
void BlendCoverage(Image& dst, int x, int y, const TextCoverage& coverage, std::uint32_t rgb);

}  // namespace platform
