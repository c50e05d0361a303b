// Flip statistics: rate, nearest-rank percentiles, the fixed ring, and the line users read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "present/flip_statistics.h"

namespace platform {
namespace {

constexpr std::int64_t kUs = 1000;

TEST(FlipStatistics, NoOrOneFlipGivesNoIntervals) {
  auto stats = std::make_unique<FlipStatistics>();
  EXPECT_EQ(stats->Summarise().flips, 0);
  stats->Record(123 * kUs);
  const FlipSummary one = stats->Summarise();
  EXPECT_EQ(one.flips, 1);
  EXPECT_EQ(one.intervals, 0);
  EXPECT_EQ(one.rateHz, 0.0);
  EXPECT_EQ(one.max, 0.0);
}

TEST(FlipStatistics, PercentilesByNearestRank) {
  // 100 intervals of 1..100 ms, recorded out of order: p50 is the 50th value, p90 the 90th, p99 the 99th.
  auto stats = std::make_unique<FlipStatistics>();
  std::int64_t now = 0;
  stats->Record(now);
  for (int i = 0; i < 100; ++i) {
    const int ms = (i * 37) % 100 + 1;  // a permutation of 1..100
    now += ms * 1000 * kUs;
    stats->Record(now);
  }
  const FlipSummary s = stats->Summarise();
  EXPECT_EQ(s.flips, 101);
  EXPECT_EQ(s.intervals, 100);
  EXPECT_DOUBLE_EQ(s.p50, 50.0);
  EXPECT_DOUBLE_EQ(s.p90, 90.0);
  EXPECT_DOUBLE_EQ(s.p99, 99.0);
  EXPECT_DOUBLE_EQ(s.max, 100.0);
  EXPECT_DOUBLE_EQ(s.seconds, 5.050);  // 1 + 2 + ... + 100 ms
  EXPECT_NEAR(s.rateHz, 100 / 5.050, 1e-9);
}

TEST(FlipStatistics, TheRingKeepsTheMostRecentIntervalsAndTheWholeRunsRate) {
  auto stats = std::make_unique<FlipStatistics>();
  std::int64_t now = 0;
  stats->Record(now);
  // A slow start that falls out of the ring, then a full ring of 60 Hz frames.
  for (int i = 0; i < 1000; ++i) stats->Record(now += 100'000 * kUs);
  for (std::size_t i = 0; i < FlipStatistics::kCapacity; ++i) stats->Record(now += 16'667 * kUs);
  const FlipSummary s = stats->Summarise();
  EXPECT_EQ(s.intervals, static_cast<std::int64_t>(FlipStatistics::kCapacity));
  EXPECT_EQ(s.flips, static_cast<std::int64_t>(1 + 1000 + FlipStatistics::kCapacity));
  EXPECT_DOUBLE_EQ(s.max, 16.667);
  EXPECT_DOUBLE_EQ(s.p50, 16.667);
  EXPECT_NEAR(s.seconds, 100.0 + FlipStatistics::kCapacity * 0.016667, 1e-6);
}

TEST(FlipStatistics, TheLineNamesEveryFigure) {
  FlipSummary s;
  s.flips = 2600;
  s.seconds = 43.32;
  s.rateHz = 60.0;
  s.p50 = 16.67;
  s.p90 = 16.7;
  s.p99 = 17.01;
  s.max = 33.4;
  EXPECT_EQ(FormatFlipSummary(s, 1),
            "korvel: flips 2600 in 43.32 s (60.00 Hz), interval p50 16.67 ms p90 16.70 ms p99 17.01 ms "
            "max 33.40 ms, missed ticks 1");
}

}  // namespace
}  // namespace platform
