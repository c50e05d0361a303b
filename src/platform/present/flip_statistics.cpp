// Flip statistics: the interval ring and its percentiles.
#include "present/flip_statistics.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace platform {

FlipStatistics::FlipStatistics() : intervalsUs_(std::make_unique<std::uint32_t[]>(kCapacity)) {}

// The first flip has no predecessor, so it sets the start time and stores no interval.
void FlipStatistics::Record(std::int64_t now) {
  if (flips_ == 0) {
    first_ = now;
  } else {
    // Rounds to the nearest microsecond, so 16,666,667 ns is stored as 16667; a time that went
    // backwards counts as 0.
    const std::int64_t us = std::max<std::int64_t>(0, (now - last_ + 500) / 1000);
    intervalsUs_[next_] = static_cast<std::uint32_t>(
        std::min<std::int64_t>(us, std::numeric_limits<std::uint32_t>::max()));
    // Once the ring is full, next_ lands on the oldest interval and stored_ stays at kCapacity.
    next_ = (next_ + 1) % kCapacity;
    stored_ = std::min(stored_ + 1, kCapacity);
  }
  last_ = now;
  ++flips_;
}

FlipSummary FlipStatistics::Summarise() const {
  FlipSummary summary;
  summary.flips = flips_;
  summary.intervals = static_cast<std::int64_t>(stored_);
  if (flips_ >= 2) {
    summary.seconds = static_cast<double>(last_ - first_) / 1e9;
    // The rate spans the whole run, including intervals the ring has since overwritten.
    if (summary.seconds > 0) summary.rateHz = static_cast<double>(flips_ - 1) / summary.seconds;
  }
  if (stored_ == 0) return summary;

  // The first stored_ entries are valid whether or not the ring has wrapped; sorting makes their
  // order irrelevant.
  std::vector<std::uint32_t> sorted(intervalsUs_.get(), intervalsUs_.get() + stored_);
  std::sort(sorted.begin(), sorted.end());
  // With 10 intervals, 50 percent gives index 5 and 99 percent gives (990 + 99) / 100 = 10, the
  // largest.
  const auto rank = [&](std::size_t percent) {
    // Nearest rank: the smallest value with at least `percent` of the values at or below it.
    const std::size_t index = std::max<std::size_t>(1, (percent * sorted.size() + 99) / 100);
    return sorted[index - 1] / 1000.0;
  };
  summary.p50 = rank(50);
  summary.p90 = rank(90);
  summary.p99 = rank(99);
  summary.max = sorted.back() / 1000.0;
  return summary;
}

std::string FormatFlipSummary(const FlipSummary& s, std::int64_t missedTicks) {
  char line[256];
  std::snprintf(line, sizeof line,
                "korvel: flips %lld in %.2f s (%.2f Hz), interval p50 %.2f ms p90 %.2f ms p99 %.2f ms max %.2f ms, "
                "missed ticks %lld",
                static_cast<long long>(s.flips), s.seconds, s.rateHz, s.p50, s.p90, s.p99, s.max,
                static_cast<long long>(missedTicks));
  return line;
}

}  // namespace platform
