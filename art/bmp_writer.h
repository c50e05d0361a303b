// Writes a picture as an uncompressed 24-bit Windows bitmap (BITMAPINFOHEADER, BI_RGB, bottom-up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art_kit.h"

namespace art {

// The complete file bytes; the same picture always gives the same bytes.
std::vector<std::uint8_t> EncodeBmp24(const Picture& picture);

// Writes EncodeBmp24(picture) to path; throws with the path and the reason on failure.
void WriteBmp24(const Picture& picture, const std::string& path);

}  // namespace art
