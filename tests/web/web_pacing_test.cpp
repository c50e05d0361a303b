// The page's frame clock: on a display at 60 Hz its frames are the ticks; on a faster one the frame
// nearest each 60 Hz deadline shows the flip, so that flips still come at 60 Hz on average and never
// two on one deadline; below 60 Hz, or before the display is measured, the page's timers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "soft/frame_pacer.h"
#include "web/web_pacing.h"

namespace {

using platform::ChooseWebFrameClock;
using platform::FramePacer;
using platform::IsNearestTick;
using platform::WebFrameClock;

TEST(WebFrameClock, FromTheDisplaysMeasuredInterval) {
  struct Case {
    double hz;  // 0: not measured yet
    WebFrameClock clock;
  };
  for (const Case& c : {Case{0, WebFrameClock::kTimers}, Case{60, WebFrameClock::kTicks}, Case{59.94, WebFrameClock::kTicks},
                        Case{60.5, WebFrameClock::kTicks}, Case{59.3, WebFrameClock::kTimers}, Case{50, WebFrameClock::kTimers},
                        Case{30, WebFrameClock::kTimers}, Case{61, WebFrameClock::kNearestTick},
                        Case{75, WebFrameClock::kNearestTick}, Case{120, WebFrameClock::kNearestTick},
                        Case{144, WebFrameClock::kNearestTick}, Case{240, WebFrameClock::kNearestTick}}) {
    EXPECT_EQ(ChooseWebFrameClock(c.hz > 0 ? 1000.0 / c.hz : 0), c.clock) << c.hz << " Hz";
  }
  EXPECT_EQ(ChooseWebFrameClock(-1), WebFrameClock::kTimers);
  EXPECT_EQ(ChooseWebFrameClock(std::nan("")), WebFrameClock::kTimers);
}

// Runs the page's wait on a display at `hz` for `flips` flips, each taking `workMs` after the frame
// that showed it: returns the display frame that showed each flip, and checks that each was the frame
// nearest its deadline.
std::vector<std::int64_t> ShownOn(double hz, int flips, double workMs, double phaseMs) {
  const double tickMs = 1000.0 / hz;
  auto frameAt = [&](std::int64_t k) { return phaseMs + static_cast<double>(k) * tickMs; };
  FramePacer pacer;
  std::vector<std::int64_t> shown;
  std::int64_t k = 0;
  auto ns = [](double ms) { return static_cast<std::int64_t>(std::llround(ms * 1e6)); };
  std::int64_t deadline = pacer.NextDeadline(ns(frameAt(0) + workMs));
  for (int i = 0; i < flips; ++i) {
    do {
      ++k;
    } while (!IsNearestTick(frameAt(k), tickMs, static_cast<double>(deadline) / 1e6));
    pacer.Woke(ns(frameAt(k)));
    const double d = static_cast<double>(deadline) / 1e6;
    EXPECT_LE(std::fabs(frameAt(k) - d), tickMs / 2 + 1e-6) << hz << " Hz, flip " << i;
    EXPECT_GE(std::fabs(frameAt(k - 1) - d) + 1e-9, std::fabs(frameAt(k) - d)) << hz << " Hz, flip " << i;
    shown.push_back(k);
    deadline = pacer.NextDeadline(ns(frameAt(k) + workMs));
  }
  return shown;
}

TEST(WebFrameClock, FasterDisplaysShowEachFlipOnTheFrameNearestItsDeadline) {
  struct Case {
    double hz;
    std::int64_t fewest, most;  // display frames between flips
  };
  for (const Case& c : {Case{120, 2, 2}, Case{144, 2, 3}, Case{75, 1, 2}, Case{165, 2, 3}, Case{240, 4, 4}}) {
    for (const double phase : {0.0, 3.3, 7.9}) {
      const int flips = 600;
      const std::vector<std::int64_t> shown = ShownOn(c.hz, flips, 2.0, phase);
      std::int64_t fewest = 1 << 30, most = 0;
      for (std::size_t i = 1; i < shown.size(); ++i) {
        fewest = std::min(fewest, shown[i] - shown[i - 1]);
        most = std::max(most, shown[i] - shown[i - 1]);
      }
      EXPECT_EQ(fewest, c.fewest) << c.hz << " Hz";
      EXPECT_EQ(most, c.most) << c.hz << " Hz";
      // 600 flips take 10 s of the display's frames, give or take one frame.
      const double seconds = static_cast<double>(shown.back() - shown.front()) / c.hz;
      EXPECT_NEAR(seconds, (flips - 1) / 60.0, 1.0 / c.hz + 1e-9) << c.hz << " Hz";
    }
  }
}

TEST(WebFrameClock, AFlipLaterThanItsSlotIsShownAtOnceWithoutABurstAfter) {
  // At 120 Hz, a flip whose work took 40 ms (a stall, or a hidden page's pause) is shown on the frame
  // right after the work; the next on the grid's next deadline (one or two frames on), then every
  // second frame again.
  const double tickMs = 1000.0 / 120;
  FramePacer pacer;
  auto ns = [](double ms) { return static_cast<std::int64_t>(std::llround(ms * 1e6)); };
  std::int64_t k = 0;
  std::int64_t deadline = pacer.NextDeadline(ns(1));
  std::vector<std::int64_t> shown;
  for (int i = 0; i < 8; ++i) {
    do {
      ++k;
    } while (!IsNearestTick(static_cast<double>(k) * tickMs, tickMs, static_cast<double>(deadline) / 1e6));
    pacer.Woke(ns(static_cast<double>(k) * tickMs));
    shown.push_back(k);
    const double done = static_cast<double>(k) * tickMs + (i == 3 ? 40.0 : 1.0);
    while (static_cast<double>(k + 1) * tickMs < done) ++k;  // the frames that pass while it works
    deadline = pacer.NextDeadline(ns(done));
  }
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(shown[i] - shown[i - 1], 2) << i;
  EXPECT_EQ(shown[4] - shown[3], 5);  // 40 ms of work: 4.8 frames
  EXPECT_GE(shown[5] - shown[4], 1);
  EXPECT_LE(shown[5] - shown[4], 2);
  for (std::size_t i = 6; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], 2) << i;
}

}  // namespace
