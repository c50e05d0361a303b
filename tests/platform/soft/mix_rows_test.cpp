// The scaler's blend loops, the dispatched ones and the baseline's 16-bit-lane forms, against the
// single-pixel mix: random pixels (top bytes set too), every weight from 0 to 256, a different weight
// and source columns in every pixel, and lengths that end in every tail.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "simd/mix_rows.h"
#include "simd/row_loop.h"

namespace platform {
namespace {

TEST(MixPixel, IsTheRoundedMixOfEachChannelAndClearsTheTopByte) {
  struct Case {
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t w;
    std::uint32_t mixed;
  };
  const Case cases[] = {
      {0xFF102030, 0x00405060, 0, 0x00102030},    // all of a
      {0xFF102030, 0xAA405060, 256, 0x00405060},  // all of b
      {0x000000FF, 0x00000000, 128, 0x00000080},  // 127.5 rounds up
      {0x00FF00FF, 0x0000FF00, 64, 0x00BF40BF},   // 191.25, 63.75
  };
  for (const Case& c : cases) EXPECT_EQ(MixPixel(c.a, c.b, c.w), c.mixed) << std::hex << c.a << " " << c.b << " " << c.w;
}

using RowsLoop = void (*)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, std::uint32_t, int);
using ColumnsLoop = void (*)(std::uint32_t*, const std::uint32_t*, const std::int32_t*, const std::int32_t*,
                             const std::uint16_t*, int);

struct Loops {
  const char* what;
  RowsLoop rows;
  ColumnsLoop columns;
};

const Loops kLoops[] = {
    {"dispatched", MixRows, MixColumns},
#if defined(__SSE2__)
    {"baseline", MixRowsSse2, MixColumnsSse2},
#endif
};

// The versions of a multiversioned function are dispatched only where a caller sees them all: a
// caller in another file that sees one declaration calls the baseline's version, whatever the
// processor has.
TEST(MixRows, TheDispatchRunsTheAvx2FormWhereTheProcessorHasIt) {
#if defined(KORVEL_MULTIVERSIONING)
  EXPECT_STREQ(MixRowsForm(), __builtin_cpu_supports("avx2") ? "avx2" : "baseline");
#elif defined(__SSE2__)
  EXPECT_STREQ(MixRowsForm(), "baseline");
#else
  EXPECT_STREQ(MixRowsForm(), "plain");
#endif
}

TEST(MixRows, EveryLoopMatchesThePixelMixForEveryWeightAndTail) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> upper(80);
  std::vector<std::uint32_t> lower(80);
  for (const Loops& loops : kLoops) {
    SCOPED_TRACE(loops.what);
    for (std::uint32_t weight = 0; weight <= 256; ++weight) {
      const int count = static_cast<int>(weight % 40);
      for (auto& p : upper) p = static_cast<std::uint32_t>(random());
      for (auto& p : lower) p = static_cast<std::uint32_t>(random());
      std::vector<std::uint32_t> out(static_cast<std::size_t>(count) + 1, 0x12345678);
      loops.rows(out.data(), upper.data(), lower.data(), weight, count);
      for (int i = 0; i < count; ++i) ASSERT_EQ(out[i], MixPixel(upper[i], lower[i], weight)) << weight << " " << i;
      EXPECT_EQ(out[count], 0x12345678u) << "written past the end";
    }
  }
}

TEST(MixColumns, EveryLoopTakesEachPixelsOwnColumnsAndWeight) {
  std::mt19937 random(12);
  std::vector<std::uint32_t> from(300);
  for (auto& p : from) p = static_cast<std::uint32_t>(random());
  for (const Loops& loops : kLoops) {
    SCOPED_TRACE(loops.what);
    for (int count = 0; count <= 70; ++count) {
      std::vector<std::int32_t> first(static_cast<std::size_t>(count));
      std::vector<std::int32_t> second(static_cast<std::size_t>(count));
      std::vector<std::uint16_t> weight(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        first[i] = static_cast<std::int32_t>(random() % from.size());
        second[i] = static_cast<std::int32_t>(random() % from.size());
        weight[i] = static_cast<std::uint16_t>(random() % 257);
      }
      std::vector<std::uint32_t> out(static_cast<std::size_t>(count) + 1, 0x12345678);
      loops.columns(out.data(), from.data(), first.data(), second.data(), weight.data(), count);
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(out[i], MixPixel(from[first[i]], from[second[i]], weight[i])) << count << " " << i;
      }
      EXPECT_EQ(out[count], 0x12345678u) << "written past the end";
      std::vector<std::uint32_t> gathered(static_cast<std::size_t>(count) + 1, 0x12345678);
      GatherColumns(gathered.data(), from.data(), first.data(), count);
      for (int i = 0; i < count; ++i) ASSERT_EQ(gathered[i], from[first[i]]) << count << " " << i;
      EXPECT_EQ(gathered[count], 0x12345678u);
    }
  }
}

}  // namespace
}  // namespace platform
