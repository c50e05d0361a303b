// The frame pacer's deadline arithmetic.
#include "soft/frame_pacer.h"

namespace platform {

std::int64_t FramePacer::NextDeadline(std::int64_t now) {
  if (!anchored_) {
    anchored_ = true;
    anchor_ = now;
    tick_ = 1;
    return DeadlineOf(tick_);
  }
  const std::int64_t next = DeadlineOf(tick_ + 1);
  if (now > next) {
    // Shown after the tick following its own: more than a tick late. Start a new schedule here.
    ++reAnchors_;
    anchor_ = now;
    tick_ = 1;
    return DeadlineOf(tick_);
  }
  ++tick_;
  return next;
}

}  // namespace platform
