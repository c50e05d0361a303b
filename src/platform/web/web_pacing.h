// How the page's frames are timed: pure choices from the display's measured frame interval.
#pragma once

#include "present/vsync_decision.h"

namespace platform {

enum class WebFrameClock {
  kTimers,       // the display's rate is not known yet, or is below 60 Hz: 60 Hz deadlines on timers
  kTicks,        // the display runs at 60 Hz: each of its frames is the tick
  kNearestTick,  // a faster display (120, 144 Hz): the frame nearest each 60 Hz deadline
};

// From the median interval between the display's frames in milliseconds (0 while not measured),
// as the desktop decides on a monitor's vertical blank: within 1 % of 60 Hz it is the clock.
inline WebFrameClock ChooseWebFrameClock(double tickMs) {
  if (!(tickMs > 0)) return WebFrameClock::kTimers;
  const double hz = 1000.0 / tickMs;
  if (NearSixtyHertz(hz)) return WebFrameClock::kTicks;
  return hz > 60.0 ? WebFrameClock::kNearestTick : WebFrameClock::kTimers;
}

// Whether the display frame starting at `frameMs`, frames `tickMs` apart, is the one nearest
// `deadlineMs`: the next frame would be at least as far past the deadline as this one is before it.
inline bool IsNearestTick(double frameMs, double tickMs, double deadlineMs) {
  return frameMs + tickMs / 2 >= deadlineMs;
}

}  // namespace platform
