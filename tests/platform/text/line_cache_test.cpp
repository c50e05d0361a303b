// The line cache: hits, least-recently-used eviction, and its bounds on lines and bytes.
#include <gtest/gtest.h>

#include <string>

#include "text/line_cache.h"

namespace platform {
namespace {

// Drives LineCache with small keys and one-row coverages whose widths tell the entries apart. Find
// counts as a use and so changes which line is evicted next, which makes the order of the lookups
// part of each eviction test. The line bound and the byte bound are tested separately, by making
// the other one too large to matter.
LineKey Key(const std::string& text, int face = 0, int quarterPoints = 40, int style = 0) {
  return LineKey{face, quarterPoints, style, text};
}

TextCoverage Line(int width) { return MakeCoverage(width, 1, std::vector<std::uint8_t>(width, 255)); }

TEST(LineCache, FindsOnlyTheSameFaceSizeStyleAndText) {
  LineCache cache(10, 1 << 20);
  cache.Insert(Key("Korvel = 0"), Line(3));
  ASSERT_NE(cache.Find(Key("Korvel = 0")), nullptr);
  EXPECT_EQ(cache.Find(Key("Korvel = 0"))->width, 3);
  EXPECT_EQ(cache.Find(Key("Korvel = 1")), nullptr);
  EXPECT_EQ(cache.Find(Key("Korvel = 0", 1)), nullptr);
  EXPECT_EQ(cache.Find(Key("Korvel = 0", 0, 41)), nullptr);
  EXPECT_EQ(cache.Find(Key("Korvel = 0", 0, 40, 1)), nullptr);
}

TEST(LineCache, EvictsTheLeastRecentlyUsedLine) {
  // One MiB is far beyond these one-pixel lines, so only the bound of three lines can evict.
  LineCache cache(3, 1 << 20);
  cache.Insert(Key("a"), Line(1));
  cache.Insert(Key("b"), Line(1));
  cache.Insert(Key("c"), Line(1));
  ASSERT_NE(cache.Find(Key("a")), nullptr);  // "a" is now the most recent; "b" the least
  cache.Insert(Key("d"), Line(1));
  EXPECT_EQ(cache.Lines(), 3u);
  EXPECT_EQ(cache.Find(Key("b")), nullptr);
  EXPECT_NE(cache.Find(Key("a")), nullptr);
  EXPECT_NE(cache.Find(Key("c")), nullptr);
  EXPECT_NE(cache.Find(Key("d")), nullptr);
}

TEST(LineCache, KeepsCoverageBytesWithinBoundButAlwaysTheNewestLine) {
  // Measured rather than written as 100, so the test does not rest on what Bytes() counts besides
  // the coverage values.
  const std::size_t oneLine = Line(100).Bytes();
  LineCache cache(100, oneLine * 2);
  cache.Insert(Key("a"), Line(100));
  cache.Insert(Key("b"), Line(100));
  EXPECT_EQ(cache.Bytes(), oneLine * 2);
  cache.Insert(Key("c"), Line(100));
  // Three lines would need oneLine * 3 against a bound of oneLine * 2, so "a", the oldest, goes.
  EXPECT_EQ(cache.Lines(), 2u);
  EXPECT_EQ(cache.Find(Key("a")), nullptr);
  cache.Insert(Key("huge"), Line(1000));  // larger than the whole bound: kept alone
  EXPECT_EQ(cache.Lines(), 1u);
  EXPECT_NE(cache.Find(Key("huge")), nullptr);
  EXPECT_EQ(cache.Bytes(), Line(1000).Bytes());
}

TEST(LineCache, ReinsertingReplacesAndClearEmpties) {
  LineCache cache(10, 1 << 20);
  cache.Insert(Key("a"), Line(5));
  cache.Insert(Key("a"), Line(7));
  EXPECT_EQ(cache.Lines(), 1u);
  // The replaced line's bytes must be subtracted, or the total would drift upwards with each
  // reinsertion.
  EXPECT_EQ(cache.Bytes(), Line(7).Bytes());
  EXPECT_EQ(cache.Find(Key("a"))->width, 7);
  cache.Clear();
  EXPECT_EQ(cache.Lines(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);
  EXPECT_EQ(cache.Find(Key("a")), nullptr);
}

}  // namespace
}  // namespace platform
