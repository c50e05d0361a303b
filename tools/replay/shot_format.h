// What the two PNG writers of frame pictures share (libpng's here, zlib's in the Windows build):
// the settings every picture is written with, and the frame's rows as the file holds them. Both
// writers give the same bytes for the same pixels only while they share these.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image.h"

namespace replay {

// zlib's fastest level over the "up" filter alone: a quarter of the default's time for a fifth more
// bytes, measured on the scene's frames; the picture stays lossless all the same.
constexpr int kShotCompressionLevel = 1;
constexpr std::uint8_t kShotRowFilter = 2;  // the PNG format's number for the "up" filter

// True when `image` has pixels to write; otherwise false, with the reason for `path` in `why`.
bool ShotHasPixels(const std::string& path, const platform::Image& image, std::string& why);

// Row `y` of an XRGB8888 image as 8-bit R, G, B into `rgb` (3 x width bytes); the top byte is dropped.
void ShotRow(const platform::Image& image, int y, std::uint8_t* rgb);

}  // namespace replay
