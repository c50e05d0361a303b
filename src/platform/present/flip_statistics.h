// What the flips of a run looked like: their count, rate and the spread of their intervals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A summary of flip intervals in milliseconds; percentiles by nearest rank.
struct FlipSummary {
  std::int64_t flips = 0;
  double seconds = 0.0;  // from the first flip to the last
  double rateHz = 0.0;   // (flips - 1) / seconds, 0 with fewer than two flips
  double p50 = 0.0;
  double p90 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
  std::int64_t intervals = 0;  // how many intervals the percentiles cover (the most recent ones)
};

// Records flip times (monotonic nanoseconds). Keeps the most recent kCapacity intervals in a fixed
// ring, allocated once on the heap (it is too large for a stack), so recording never allocates.
class FlipStatistics {
 public:
  static constexpr std::size_t kCapacity = 1 << 16;  // about 18 minutes at 60 Hz

  FlipStatistics();

  // Notes a flip at `now`; times are expected not to go backwards.
  void Record(std::int64_t now);
  // Percentiles and rate so far; allocates a sorted copy, so it is meant for the end of a run.
  FlipSummary Summarise() const;

 private:
  std::unique_ptr<std::uint32_t[]> intervalsUs_;  // kCapacity microsecond intervals, saturated
  std::size_t next_ = 0;
  std::size_t stored_ = 0;
  std::int64_t flips_ = 0;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
};

// One line for users: "korvel: flips N in S s (R Hz), interval p50 ... ms p90 ... p99 ... max ..., missed ticks K".
std::string FormatFlipSummary(const FlipSummary& summary, std::int64_t missedTicks);

}  // namespace platform
