// A finished frame as a display receives it: its pixels, and where it differs from the one before.
#pragma once

#include "platform/image.h"
#include "platform/rect.h"

namespace platform {

// The parts of a frame that may differ from the frame presented just before it, in virtual-screen
// pixels. `full` means anything may differ (the first frame, or nothing is known). Past its capacity
// the list keeps the union of what it was given in fewer, larger rectangles: never less than given.
struct FrameDamage {
  static constexpr int kCapacity = 16;
  bool full = true;
  int count = 0;
  RECT rects[kCapacity];
};

// What a display presents. Pixels() is every pixel of the frame, complete; a back-end that shows
// only Damage() may skip the rest, and one that never looks at pixels may never ask for them.
class PresentedFrame {
 public:
  virtual ~PresentedFrame() = default;
  virtual const Image& Pixels() const = 0;
  virtual const FrameDamage& Damage() const = 0;
};

// A frame whose pixels are all there already and of which nothing is known: all of it is damage.
class CompleteFrame final : public PresentedFrame {
 public:
  explicit CompleteFrame(const Image& pixels) : pixels_(pixels) {}
  const Image& Pixels() const override { return pixels_; }
  const FrameDamage& Damage() const override { return damage_; }

 private:
  const Image& pixels_;
  FrameDamage damage_;
};

}  // namespace platform
