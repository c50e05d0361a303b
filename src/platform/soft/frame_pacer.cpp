// The frame pacer's deadline arithmetic, the monotonic clock, and the absolute sleep.
#include "soft/frame_pacer.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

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

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * FramePacer::kNanosecondsPerSecond + ts.tv_nsec;
}

void SleepUntil(std::int64_t deadline) {
  // A final spin cost 5 % of a core for a 1 ms margin. Measured without it on a shared machine under
  // Xvfb, the sleep returns 0.06 to 0.3 ms after the deadline at p90: the scheduler's latency, which
  // a spin shorter than it would not remove.
  thread_local const bool fineSlack = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  static_cast<void>(fineSlack);
  if (deadline <= 0) return;
  timespec wake{};
  wake.tv_sec = static_cast<time_t>(deadline / FramePacer::kNanosecondsPerSecond);
  wake.tv_nsec = static_cast<long>(deadline % FramePacer::kNanosecondsPerSecond);
  // An absolute deadline cannot overshoot by the time spent before the call, and a signal (EINTR)
  // resumes the same sleep without drifting.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

}  // namespace platform
