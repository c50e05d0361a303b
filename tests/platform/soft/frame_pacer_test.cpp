// The frame pacer: absolute 60 Hz deadlines, kept when a frame is a little late, re-anchored when very late.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <cstdint>

#include "soft/frame_pacer.h"

namespace platform {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 5'000 * kMs;  // an arbitrary monotonic reading

// Deadline n of a schedule anchored at kStart, exactly as the pacer must compute it.
std::int64_t Tick(std::int64_t n, std::int64_t anchor = kStart) {
  return anchor + n * FramePacer::kNanosecondsPerSecond / 60;
}

struct Step {
  const char* what;
  std::int64_t shownAt;   // when the frame was shown
  std::int64_t deadline;  // what the pacer must hand back
  std::int64_t reAnchors;
};

TEST(FramePacer, FollowsTheScheduleAndReAnchorsOnlyWhenMoreThanATickLate) {
  const std::int64_t reAnchor = Tick(6) + 3 * kMs;  // waited for tick 5, shown 3 ms after tick 6: a new anchor
  const Step steps[] = {
      {"the first frame anchors", kStart, Tick(1), 0},
      {"on time", Tick(1), Tick(2), 0},
      {"early (drawn fast, shown before its tick)", Tick(2) - 2 * kMs, Tick(3), 0},
      {"late by less than a tick keeps the schedule", Tick(3) + 10 * kMs, Tick(4), 0},
      {"exactly one tick late still keeps it", Tick(5), Tick(5), 0},
      {"late by several ticks re-anchors", reAnchor, Tick(1, reAnchor), 1},
      {"then on time again on the new schedule", Tick(1, reAnchor) + kMs / 2, Tick(2, reAnchor), 1},
  };
  FramePacer pacer;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(pacer.NextDeadline(step.shownAt), step.deadline);
    EXPECT_EQ(pacer.ReAnchors(), step.reAnchors);
  }
}

TEST(FramePacer, NeverBurstsAfterALongStall) {
  // A stall of a second (loading, say) is followed by full-length intervals, not a catch-up burst.
  FramePacer pacer;
  std::int64_t deadline = pacer.NextDeadline(kStart);
  const std::int64_t afterStall = deadline + 1000 * kMs;
  deadline = pacer.NextDeadline(afterStall);
  EXPECT_EQ(deadline - afterStall, pacer.Period());
  for (int i = 0; i < 10; ++i) {
    const std::int64_t next = pacer.NextDeadline(deadline + kMs);  // 1 ms of drawing after each deadline
    EXPECT_GE(next - deadline, pacer.Period());
    deadline = next;
  }
  EXPECT_EQ(pacer.ReAnchors(), 1);
}

TEST(FramePacer, AnHourOfFramesDoesNotDrift) {
  // Each deadline is computed from the anchor: 216000 frames end exactly one hour later, although
  // one tick (16.666... ms) is not a whole number of nanoseconds.
  FramePacer pacer;
  std::int64_t deadline = pacer.NextDeadline(kStart);
  for (int frame = 1; frame < 60 * 3600; ++frame) {
    const std::int64_t jitter = (frame % 7) * kMs;  // varying work, always well under a tick
    deadline = pacer.NextDeadline(deadline + jitter);
  }
  EXPECT_EQ(deadline, kStart + 3600 * FramePacer::kNanosecondsPerSecond);
  EXPECT_EQ(pacer.ReAnchors(), 0);
}

TEST(FramePacer, OtherRates) {
  FramePacer pacer(50);
  EXPECT_EQ(pacer.Period(), 20 * kMs);
  EXPECT_EQ(pacer.NextDeadline(0), 20 * kMs);
  EXPECT_EQ(pacer.NextDeadline(20 * kMs), 40 * kMs);
}

void NoteAlarm(int) {}

TEST(SleepUntil, NeverReturnsBeforeTheDeadlineAndSetsAFineTimerSlack) {
  // An alarm without SA_RESTART interrupts the sleep several times: each must resume it, since no
  // spin after the sleep would catch an early return.
  struct sigaction action {};
  action.sa_handler = NoteAlarm;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval every{{0, 2000}, {0, 2000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  for (const std::int64_t ahead : {std::int64_t{0}, kMs / 4, 5 * kMs, 20 * kMs}) {
    SCOPED_TRACE(ahead);
    const std::int64_t deadline = MonotonicNanoseconds() + ahead;
    SleepUntil(deadline);
    EXPECT_GE(MonotonicNanoseconds(), deadline);
  }
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  // A deadline long past returns at once, and the thread's timer slack is now 1 ns.
  SleepUntil(MonotonicNanoseconds() - 1000 * kMs);
  EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL), 1);
}

}  // namespace
}  // namespace platform
