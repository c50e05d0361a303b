// The rectangle type of the DirectDraw-like API: left, top, right, bottom in pixels.
#pragma once

#include <cstdint>

namespace platform {

// Left, top, right, bottom in pixels; right and bottom exclusive.
struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const RECT&) const = default;
};

}  // namespace platform
