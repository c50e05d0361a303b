// The frame pacer: absolute 60 Hz deadlines on one grid, whose phase late frames keep.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
  std::int64_t missedTicks;
};

TEST(FramePacer, WaitsForTheNextTickOrStartsAtOnceKeepingThePhase) {
  const std::int64_t late = Tick(7) + 3 * kMs;  // in the slot of tick 5, shown 3 ms after tick 7
  const Step steps[] = {
      {"the first frame anchors", kStart, Tick(1), 0},
      {"on time", Tick(1), Tick(2), 0},
      {"early (drawn fast, shown before its tick)", Tick(2) - 2 * kMs, Tick(3), 0},
      {"late by less than a tick waits for the next one", Tick(3) + 10 * kMs, Tick(4), 0},
      {"shown exactly at the next tick still waits for it", Tick(5), Tick(5), 0},
      {"after the next tick: at once, tick 6 skipped", late, late, 1},
      {"a short frame then waits for the grid, not a period from now", late + kMs, Tick(8), 1},
      {"on time again", Tick(8) + kMs, Tick(9), 1},
  };
  FramePacer pacer;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(pacer.NextDeadline(step.shownAt), step.deadline);
    EXPECT_EQ(pacer.MissedTicks(), step.missedTicks);
  }
}

// The display's loop against a fake clock: each frame starts when the sleep returns and is shown
// `frameTime` later.
class FakeLoop {
 public:
  // `stopped` is added to the first sleep: the process stopped while it waited.
  std::vector<std::int64_t> Run(std::int64_t frameTime, int frames, std::int64_t stopped = 0) {
    std::vector<std::int64_t> starts;
    for (int i = 0; i < frames; ++i) {
      now_ = std::max(now_, deadline_) + (i == 0 ? stopped : 0);
      pacer_.Woke(now_);
      starts.push_back(now_);
      now_ += frameTime;
      deadline_ = pacer_.NextDeadline(now_);
    }
    return starts;
  }
  const FramePacer& Pacer() const { return pacer_; }

 private:
  FramePacer pacer_;
  std::int64_t now_ = kStart;
  std::int64_t deadline_ = pacer_.NextDeadline(kStart);
};

double RateOf(const std::vector<std::int64_t>& starts) {
  return static_cast<double>(starts.size() - 1) * FramePacer::kNanosecondsPerSecond /
         static_cast<double>(starts.back() - starts.front());
}

// The slot of the grid that `t` falls in: the last tick at or before it.
std::int64_t SlotOf(std::int64_t t, std::int64_t anchor) {
  std::int64_t n = 0;
  while (Tick(n + 1, anchor) <= t) ++n;
  return n;
}

bool OnTheGrid(std::int64_t t, std::int64_t anchor) { return t == Tick(SlotOf(t, anchor), anchor); }

TEST(FramePacer, TheRateIsTheLowerOfTheTickAndTheFrameTime) {
  struct Case {
    std::int64_t frameTime;
    double hertz;
  };
  const Case cases[] = {{10 * kMs, 60.0}, {16 * kMs, 60.0}, {20 * kMs, 50.0}, {34 * kMs, 1000.0 / 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameTime / kMs);
    FakeLoop loop;
    const std::vector<std::int64_t> starts = loop.Run(c.frameTime, 600);
    EXPECT_NEAR(RateOf(starts), c.hertz, 0.01);
    // Then shorter frames again: back on the grid from the second of them on, at 60 Hz.
    const std::vector<std::int64_t> after = loop.Run(5 * kMs, 120);
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_TRUE(OnTheGrid(after[i], kStart)) << i;
    EXPECT_NEAR(RateOf({after.begin() + 1, after.end()}), 60.0, 0.01);
  }
}

TEST(FramePacer, NeverBurstsAfterAStop) {
  // A stop of five seconds (SIGSTOP then SIGCONT, or a stall), while a frame is drawn or while the
  // pacer waits, gives one frame as soon as the process runs again, then the grid: no slot ever
  // starts two frames, and the frames missed are not made up.
  for (const bool whileWaiting : {false, true}) {
    SCOPED_TRACE(whileWaiting ? "stopped while waiting" : "stopped while drawing");
    FakeLoop loop;
    loop.Run(3 * kMs, 10);
    const std::int64_t stop = 5000 * kMs;
    std::vector<std::int64_t> starts = whileWaiting ? loop.Run(3 * kMs, 1, stop) : loop.Run(stop + 3 * kMs, 1);
    const std::int64_t stoppedFrame = starts[0];
    const std::vector<std::int64_t> after = loop.Run(3 * kMs, 60);
    starts.insert(starts.end(), after.begin(), after.end());
    // The first frame after the stop: the one whose sleep the stop lengthened, or the one after the
    // frame it lengthened, at once.
    EXPECT_EQ(starts[whileWaiting ? 0 : 1], whileWaiting ? stoppedFrame : stoppedFrame + stop + 3 * kMs);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_GT(SlotOf(starts[i], kStart), SlotOf(starts[i - 1], kStart)) << i;
      if (i >= 2) EXPECT_TRUE(OnTheGrid(starts[i], kStart)) << i;
    }
    // The empty slots: the 300 the stop spans, less the one the lengthened frame started in.
    EXPECT_EQ(loop.Pacer().MissedTicks(), whileWaiting ? 300 : 299);
  }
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
  EXPECT_EQ(pacer.MissedTicks(), 0);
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
