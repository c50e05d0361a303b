// Reading PNG frame pictures back through libpng's simplified API.
#include "png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace replay_test {

// Decodes a PNG in libpng's two steps, header then pixels, and packs each RGB triple into one
// 32-bit pixel. A read error is recorded as a test failure and returns an empty image.
platform::Image ReadPng(const std::filesystem::path& path) {
  platform::Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
    return image;
  }
  // Checks the file's own format before the next line requests RGB, which fixes the three bytes
  // per pixel used below.
  EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << png.message;
    return image;
  }
  image = platform::Image(static_cast<int>(png.width), static_cast<int>(png.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return image;
}

}  // namespace replay_test
