// A plain XRGB8888 pixel buffer: what surfaces hold, what the decoder yields, what is presented.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Pixels are 0x00RRGGBB, row-major, top row first; the top byte is ignored everywhere.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height entries

  Image() = default;
  Image(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace platform
