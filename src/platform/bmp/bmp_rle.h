// The BMP decoder's private RLE4 and RLE8 expansion into an already sized image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"
#include "bmp/bmp_header.h"

namespace platform::bmp {

// Expands the run-length stream `data` (the bytes from the pixel offset to the end of the file)
// into `image`, which has the layout's size and is all black. Runs, absolute runs, deltas and ends
// of line that leave the image are clipped: pixels outside it are dropped, never written; pixels
// the stream skips stay black. Returns the reason when the stream ends inside a code or before the
// picture is complete without an end-of-bitmap code.
std::optional<std::string> ExpandRle(std::span<const std::uint8_t> data, const BmpLayout& layout,
                                     Image& image);

}  // namespace platform::bmp
