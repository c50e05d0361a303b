// Frame pictures: an XRGB8888 image written as an 8-bit RGB PNG file, byte for byte repeatable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace replay {

// The file name of a flip's picture: "frame-NNNNNN.png", six digits or more, zero padded.
std::string ShotFileName(std::int64_t frame);

// Writes PNG files; keeps its row buffer from one picture to the next.
class PngShotWriter {
 public:
  // Writes `image` to `path` (RGB, 8 bits a channel, no time or text chunks, so the same pixels
  // always give the same bytes); false with the reason in `why` on failure.
  bool Write(const std::string& path, const platform::Image& image, std::string& why);

 private:
  std::vector<std::uint8_t> row_;
};

}  // namespace replay
