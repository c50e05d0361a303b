// The damage check (KORVEL_CHECK_DAMAGE): every shown frame composed in full as well and compared with
// what composing only the damage gave, and with what the display was told had changed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/image.h"
#include "platform/presented_frame.h"

namespace platform {

class RetainedCompositor;

class DamageCheck {
 public:
  // Compares `frame`, just shown by `primary`, with `primary`'s list composed from nothing; the
  // process aborts with the first pixel that differs, or that changed outside the frame's damage.
  void Check(const PresentedFrame& frame, RetainedCompositor& primary);

 private:
  std::int64_t flips_ = 0;               // flips checked so far
  std::unique_ptr<Image> previous_;      // the pixels of the frame shown last
  std::unique_ptr<Image> full_;          // the frame composed in full
};

}  // namespace platform
