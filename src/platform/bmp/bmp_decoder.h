// A pure BMP decoder: bytes and limits in, an XRGB8888 image or a reason out. No I/O, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/image.h"

namespace platform {

struct BmpLimits {
  std::int64_t maxSide = 16384;             // each side 1 to maxSide
  std::int64_t maxPixels = 16 * 1024 * 1024;  // width * height at most
};

struct BmpResult {
  bool ok = false;
  Image image;         // valid when ok
  std::string reason;  // why the file was refused, when !ok
};

// Validates every header field with 64-bit arithmetic and checks the caps before allocating.
// Never reads or writes outside a buffer, whatever the bytes.
BmpResult DecodeBmp(std::span<const std::uint8_t> bytes, const BmpLimits& limits = {});

// Nearest-neighbour stretch of a whole image to width x height (both at least 1).
Image StretchNearest(const Image& source, int width, int height);

}  // namespace platform
