// The frame pacer's grid arithmetic, the monotonic clock, and the absolute sleep.
#include "soft/frame_pacer.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <ctime>

namespace platform {

std::int64_t FramePacer::TickAtOrBefore(std::int64_t now) const {
  if (now <= anchor_) return 0;
  // The quotient may round up across a tick whose time is not a whole nanosecond: step back once.
  std::int64_t tick = (now - anchor_) * rate_ / kNanosecondsPerSecond;
  while (tick > 0 && DeadlineOf(tick) > now) --tick;
  while (DeadlineOf(tick + 1) <= now) ++tick;
  return tick;
}

void FramePacer::Woke(std::int64_t now) {
  if (!anchored_ || now <= DeadlineOf(tick_ + 1)) return;
  const std::int64_t slot = TickAtOrBefore(now);
  missedTicks_ += slot - tick_;
  tick_ = slot;
}

std::int64_t FramePacer::NextDeadline(std::int64_t now) {
  if (!anchored_) {
    anchored_ = true;
    anchor_ = now;
    tick_ = 1;
    return DeadlineOf(tick_);
  }
  const std::int64_t next = DeadlineOf(tick_ + 1);
  if (now <= next) {
    ++tick_;
    return next;
  }
  // Shown after the tick that ends its slot: the next frame starts now, in the slot `now` falls in,
  // and the ticks before that slot are skipped. The grid keeps its phase.
  const std::int64_t slot = TickAtOrBefore(now);
  missedTicks_ += slot - (tick_ + 1);
  tick_ = slot;
  return now;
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
#ifdef __linux__
  // Linux lets a sleep end up to 50 us late by default; one microsecond keeps the wake on time.
  thread_local const bool fineSlack = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  static_cast<void>(fineSlack);
#endif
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
