// The two polled timers and the pose hold: flags raised here, cleared by whoever acts on them.
#include "behaviour/tick_timers.h"

#include "shell/korvel_order.h"

void Korvel_Order::CheckTimers() {
  platform::TickClock& clock = platform.clock;
  // The mark is a fresh reading taken after the test: lateness is never made up, and a timer fires
  // at most once per call however late the call is.
  if (TimerFires(clock.GetTickCount(), static_cast<std::uint32_t>(LastTickA), VarySpeedA)) {
    AdvanceA = kTrue;
    LastTickA = clock.GetTickCount();
  }
  if (TimerFires(clock.GetTickCount(), static_cast<std::uint32_t>(LastTickB), VarySpeedB)) {
    AdvanceB = kTrue;
    // The tick count's 32 bits, kept in a signed Long.
    LastTickB = static_cast<Long>(clock.GetTickCount());
  }
}

void Korvel_Order::HoldPose() {
  AdvanceA = kFalse;
  LastTickA = platform.clock.GetTickCount();
  // The test heads the loop, so at least one frame shows the pose, and the pass in which timer A
  // fires still draws its frame.
  while (AdvanceA == kFalse) {
    CheckTimers();
    RenderFrame();
  }
}
