// The 60 Hz frame deadlines: absolute times on one grid from an anchor, whose phase a late frame
// keeps (it starts the next frame at once and the grid skips the ticks it missed); and the monotonic
// clock and the sleep that the pacing reads and waits on.
#pragma once

#include <cstdint>

namespace platform {

// Pure arithmetic on a monotonic clock in nanoseconds; the caller reads the clock and sleeps.
// Tick n is anchor + n * 1 s / rate, each computed from the anchor, so rounding never accumulates.
//
// Each slot of the grid, [tick n, tick n + 1), starts at most one frame: a frame shown before the next
// tick waits for it; a frame shown after it starts the next frame at once (its deadline is already
// past) and that frame takes the slot it starts in, the ticks between being skipped. So frames come
// at the lower of the rate and one over the frame's own time, a stop (a stall, SIGSTOP) is followed
// by one frame at once and then the grid again, never by a burst, and the frames fall back onto the
// grid as soon as they take less than a tick again.
class FramePacer {
 public:
  static constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

  explicit FramePacer(std::int64_t framesPerSecond = 60) : rate_(framesPerSecond) {}

  // The deadline to wait for after a frame was shown at `now`; `now` itself when the frame is late
  // (it was shown after the tick that ends its slot), so that the next frame starts at once. The
  // first call anchors the grid at `now`.
  std::int64_t NextDeadline(std::int64_t now);
  // The sleep to the deadline returned at `now`. A wake after the next tick (the process was
  // stopped, or starved) puts the frame in the slot it really starts in, so that it is not taken as
  // late when shown, which would start yet another frame at once.
  void Woke(std::int64_t now);

  // How many ticks were skipped because frames were shown after them.
  std::int64_t MissedTicks() const { return missedTicks_; }
  // The length of one tick in nanoseconds, rounded down.
  std::int64_t Period() const { return kNanosecondsPerSecond / rate_; }

 private:
  std::int64_t DeadlineOf(std::int64_t tick) const { return anchor_ + tick * kNanosecondsPerSecond / rate_; }
  // The last tick at or before `now` (not before the anchor).
  std::int64_t TickAtOrBefore(std::int64_t now) const;

  std::int64_t rate_;
  bool anchored_ = false;
  std::int64_t anchor_ = 0;
  std::int64_t tick_ = 0;  // the tick whose slot the frame being drawn belongs to
  std::int64_t missedTicks_ = 0;
};

// Nanoseconds on the monotonic clock (CLOCK_MONOTONIC).
std::int64_t MonotonicNanoseconds();

// Returns at `deadline` (monotonic nanoseconds) or after it, never before, with one absolute sleep
// and no spin; a signal only resumes the sleep. The first call on a thread sets that thread's timer
// slack to 1 ns: the kernel would otherwise be free to wake it up to 50 us late, to batch wake-ups.
void SleepUntil(std::int64_t deadline);

}  // namespace platform
