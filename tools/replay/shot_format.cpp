// The frame pictures' names, and what both PNG writers make of a frame before compressing it.
#include "replay/shot_format.h"

#include <cstdio>

#include "replay/png_shot.h"

namespace replay {

// Names the pictures and turns a checked frame into packed RGB rows for the PNG writers; flip 7 is
// named frame-000007.png.
std::string ShotFileName(std::int64_t frame) {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return name;
}

bool ShotHasPixels(const std::string& path, const platform::Image& image, std::string& why) {
  // Both sizes are known to be positive before the casts, and the product is taken as size_t, so
  // it cannot overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    why = "cannot write " + path + ": the frame has no pixels";
    return false;
  }
  return true;
}

void ShotRow(const platform::Image& image, int y, std::uint8_t* rgb) {
  const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
  for (int x = 0; x < image.width; ++x) {
    // The top byte is dropped: 0x00112233 gives the bytes 0x11, 0x22, 0x33.
    const std::uint32_t p = src[x];
    rgb[0] = static_cast<std::uint8_t>(p >> 16);
    rgb[1] = static_cast<std::uint8_t>(p >> 8);
    rgb[2] = static_cast<std::uint8_t>(p);
    rgb += 3;
  }
}

}  // namespace replay
