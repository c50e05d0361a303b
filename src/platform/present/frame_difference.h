// Where a frame differs from the one shown before it, for frames that come with no damage of their own.
#pragma once

#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"

namespace platform {

// Keeps a copy of the last frame shown and finds the damage of the next one.
class FrameDifference {
 public:
  // The damage of `frame` against the copy: `given` itself when it is known (not full); otherwise the
  // rows that differ, as bands of whole differing spans, merged past FrameDamage's capacity. The first
  // frame, or one of another size, is all damage. The copy then takes the damaged parts of `frame`.
  FrameDamage Next(const Image& frame, const FrameDamage& given);
  // Forgets the copy: the next frame is all damage.
  void Forget() { width_ = 0; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> copy_;
};

}  // namespace platform
