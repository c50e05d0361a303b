// The two polled timers and the pose hold: flags raised here, cleared by whoever acts on them.
#include "behaviour/tick_timers.h"

#include "behaviour/behaviour.h"

void CheckTimers(SceneState& state, platform::TickClock& clock) {
  // The mark is a fresh reading taken after the test: lateness is never made up, and a timer fires
  // at most once per call however late the call is.
  if (TimerFires(clock.GetTickCount(), static_cast<std::uint32_t>(state.LastTickA), state.VarySpeedA)) {
    state.AdvanceA = kTrue;
    state.LastTickA = clock.GetTickCount();
  }
  if (TimerFires(clock.GetTickCount(), static_cast<std::uint32_t>(state.LastTickB), state.VarySpeedB)) {
    state.AdvanceB = kTrue;
    // The tick count's 32 bits, kept in a signed Long.
    state.LastTickB = static_cast<Long>(clock.GetTickCount());
  }
}

void HoldPose(SceneState& state, platform::TickClock& clock, const std::function<void()>& renderFrame) {
  state.AdvanceA = kFalse;
  state.LastTickA = clock.GetTickCount();
  // The test heads the loop, so at least one frame shows the pose, and the pass in which timer A
  // fires still draws its frame.
  while (state.AdvanceA == kFalse) {
    CheckTimers(state, clock);
    renderFrame();
  }
}
