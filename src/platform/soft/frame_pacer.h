// The 60 Hz frame deadlines: absolute times from an anchor, re-anchored rather than bursting when late;
// and the monotonic clock and the sleep that the pacing reads and waits on.
#pragma once

#include <cstdint>

namespace platform {

// Pure arithmetic on a monotonic clock in nanoseconds; the caller reads the clock and sleeps.
// Deadline n is anchor + n * 1 s / rate, each computed from the anchor, so rounding never accumulates.
class FramePacer {
 public:
  static constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

  explicit FramePacer(std::int64_t framesPerSecond = 60) : rate_(framesPerSecond) {}

  // The deadline to wait for after a frame was shown at `now`. The first frame anchors the schedule;
  // a frame shown up to one tick late keeps it (the next wait is shorter); a frame shown more than one
  // tick late re-anchors the schedule at `now`, so late frames are never followed by a burst.
  std::int64_t NextDeadline(std::int64_t now);

  // How many times the schedule was re-anchored because a frame came more than one tick late.
  std::int64_t ReAnchors() const { return reAnchors_; }
  // The length of one tick in nanoseconds, rounded down.
  std::int64_t Period() const { return kNanosecondsPerSecond / rate_; }

 private:
  std::int64_t DeadlineOf(std::int64_t tick) const { return anchor_ + tick * kNanosecondsPerSecond / rate_; }

  std::int64_t rate_;
  bool anchored_ = false;
  std::int64_t anchor_ = 0;
  std::int64_t tick_ = 0;  // the tick whose deadline was handed out last
  std::int64_t reAnchors_ = 0;
};

// Nanoseconds on the monotonic clock (CLOCK_MONOTONIC).
std::int64_t MonotonicNanoseconds();

// Returns at `deadline` (monotonic nanoseconds) or after it, never before, with one absolute sleep
// and no spin; a signal only resumes the sleep. The first call on a thread sets that thread's timer
// slack to 1 ns: the kernel would otherwise be free to wake it up to 50 us late, to batch wake-ups.
void SleepUntil(std::int64_t deadline);

}  // namespace platform
