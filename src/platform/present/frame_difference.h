// Where a frame differs from the one shown before it: within the damage it comes with, or anywhere
// for a frame that comes with none.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"

namespace platform {

// Keeps a copy of the last frame shown and finds the damage of the next one.
class FrameDifference {
 public:
  // The damage of `frame` against the copy: the pixels that differ, within `given` where it is known
  // (not full), else anywhere; as bands of rows, each as wide as its rows' differing spans (a row
  // whose span would widen a band by much starts one of its own), the neighbours that cost least
  // merged past FrameDamage's capacity. A damaged rectangle is mostly unchanged pixels (a sprite's
  // new picture over its old one, a moving ball's corners), and each of them would be scaled and
  // sent. The first frame, or one of another size, is all damage. The copy then takes the changes.
  FrameDamage Next(const Image& frame, const FrameDamage& given);
  // Forgets the copy: the next frame is all damage.
  void Forget() { width_ = 0; }

 private:
  // Adds the bands of `area` (clipped to the frame) where `pixels` differ from the copy.
  void Bands(const std::uint32_t* pixels, const RECT& area);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> copy_;
  std::vector<RECT> bands_;
};

}  // namespace platform
