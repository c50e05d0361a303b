// The real-time random source: numbers in [0, 1), and two sources, or one re-seeded, apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "soft/clock_random.h"

namespace platform {
namespace {

// Draw takes the source by reference, so each call moves that source on by n values; the tests
// check one long run for range and spread, and compare short runs for inequality.
std::vector<float> Draw(ClockRandom& random, int n) {
  std::vector<float> values;
  for (int i = 0; i < n; ++i) values.push_back(random.Rnd());
  return values;
}

TEST(ClockRandom, DrawsSpanTheUnitIntervalBelowOne) {
  ClockRandom random;
  float low = 1, high = 0;
  for (const float value : Draw(random, 100000)) {
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Of 100000 evenly spread draws about 100 fall below 0.001, so a miss has odds near e^-100.
  EXPECT_LT(low, 0.001f);
  EXPECT_GT(high, 0.999f);
}

TEST(ClockRandom, TwoSourcesAndEachRandomizeGiveOtherSequences) {
  ClockRandom one;
  ClockRandom two;
  const std::vector<float> first = Draw(one, 8);
  EXPECT_NE(first, Draw(two, 8)) << "the salt keeps sources made at one clock reading apart";
  one.Randomize();
  EXPECT_NE(first, Draw(one, 8)) << "Randomize seeds afresh";
}

}  // namespace
}  // namespace platform
