// Tick arithmetic of the two polled millisecond timers.
#pragma once

#include <cstdint>

// Milliseconds from `mark` to `now` on the 32-bit tick counter; right across the counter's wrap.
constexpr std::uint32_t ElapsedTicks(std::uint32_t now, std::uint32_t mark) { return now - mark; }

// True when strictly more than `threshold` ms lie between `mark` and `now`; an elapsed time equal
// to the threshold does not fire.
constexpr bool TimerFires(std::uint32_t now, std::uint32_t mark, std::int64_t threshold) {
  return static_cast<std::int64_t>(ElapsedTicks(now, mark)) > threshold;
}
