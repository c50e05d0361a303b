// StretchNearest: a whole decoded picture resized to a surface's size by nearest-neighbour sampling.
#include <vector>

#include "bmp/bmp_decoder.h"

namespace platform {

// Destination pixel d samples source pixel floor((d + 0.5) * source / destination), the same rule
// as the blits, in exact integer arithmetic; equal sizes copy the picture unchanged.
Image StretchNearest(const Image& source, int width, int height) {
  if (width < 1 || height < 1 || source.width < 1 || source.height < 1 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
    return Image();
  }
  Image result(width, height);
  std::vector<int> column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    column[x] = static_cast<int>((2 * std::int64_t{x} + 1) * source.width / (2 * std::int64_t{width}));
  }
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2 * std::int64_t{y} + 1) * source.height / (2 * std::int64_t{height}));
    const std::uint32_t* src = &source.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width)];
    std::uint32_t* dst = &result.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    for (int x = 0; x < width; ++x) dst[x] = src[column[x]];
  }
  return result;
}

}  // namespace platform
