// The monotonic clock: the system's millisecond tick count, and the nanosecond time the pacing sleeps on.
#include <cerrno>
#include <ctime>

#include "sdl/sdl_platform.h"

namespace platform {

namespace {

constexpr std::int64_t kSpinMargin = 1'000'000;  // wake this long before a deadline, then spin to it

timespec ToTimespec(std::int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / FramePacer::kNanosecondsPerSecond);
  ts.tv_nsec = static_cast<long>(ns % FramePacer::kNanosecondsPerSecond);
  return ts;
}

}  // namespace

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * FramePacer::kNanosecondsPerSecond + ts.tv_nsec;
}

void SleepUntil(std::int64_t deadline) {
  // A sleep to an absolute time cannot overshoot by the time spent before it; a signal (EINTR) just
  // resumes it. The scheduler's wake-up latency is what the final spin absorbs.
  const timespec wake = ToTimespec(deadline - kSpinMargin);
  while (MonotonicNanoseconds() < deadline - kSpinMargin) {
    const int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    if (result != 0 && result != EINTR) break;
  }
  while (MonotonicNanoseconds() < deadline) {
  }
}

std::uint32_t SdlClock::GetTickCount() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(MonotonicNanoseconds() / 1'000'000));
}

}  // namespace platform
