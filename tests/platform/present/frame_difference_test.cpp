// The damage of frames against the last frame shown: rows compared, within the damage a frame comes
// with or anywhere for one that comes with none.
#include <gtest/gtest.h>

#include "present/frame_difference.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Whether the damage covers the pixel.
bool Covers(const FrameDamage& damage, int x, int y) {
  if (damage.full) return true;
  for (int i = 0; i < damage.count; ++i) {
    const RECT& r = damage.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

FrameDamage Unknown() { return FrameDamage{}; }  // full: nothing known

TEST(FrameDifference, FindsEveryChangedPixelAndNothingElseWhereItFits) {
  FrameDifference difference;
  Image frame(64, 48, 0x123456);
  EXPECT_TRUE(difference.Next(frame, Unknown()).full) << "the first frame is all damage";

  FrameDamage same = difference.Next(frame, Unknown());
  EXPECT_FALSE(same.full);
  EXPECT_EQ(same.count, 0) << "an unchanged frame has no damage";

  // Two changes in rows of their own, one at the very corner.
  frame.At(10, 5) = 1;
  frame.At(12, 7) = 2;
  frame.At(63, 47) = 3;
  const FrameDamage two = difference.Next(frame, Unknown());
  ASSERT_FALSE(two.full);
  ASSERT_EQ(two.count, 3);  // rows 5, 7 and 47: three bands
  EXPECT_EQ(two.rects[0], (RECT{10, 5, 11, 6}));
  EXPECT_EQ(two.rects[1], (RECT{12, 7, 13, 8}));
  EXPECT_EQ(two.rects[2], (RECT{63, 47, 64, 48}));
  EXPECT_EQ(difference.Next(frame, Unknown()).count, 0) << "the copy took the change";
}

TEST(FrameDifference, MoreBandsThanFitAreMergedWithoutLosingAny) {
  FrameDifference difference;
  Image frame(64, 48, 0);
  difference.Next(frame, Unknown());
  for (int y = 0; y < 48; y += 2) frame.At(y, y) = 0xFFFFFF;  // 24 bands, one pixel each
  const FrameDamage damage = difference.Next(frame, Unknown());
  ASSERT_FALSE(damage.full);
  EXPECT_EQ(damage.count, FrameDamage::kCapacity);
  for (int y = 0; y < 48; y += 2) EXPECT_TRUE(Covers(damage, y, y)) << y;
}

struct KnownCase {
  const char* what;
  std::vector<RECT> given;
  std::vector<std::pair<int, int>> changed;  // pixels set in the second frame
  std::vector<RECT> damage;
};

// A 64 x 48 frame of 0, then the same with `changed` set, presented with `given`.
class KnownDamage : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownDamage, IsNarrowedToTheBandsThatChangedAndTheCopyFollows) {
  const KnownCase& c = GetParam();
  FrameDifference difference;
  Image frame(64, 48, 0);
  difference.Next(frame, Unknown());
  for (const auto& [x, y] : c.changed) frame.At(x, y) = 0xABCDEF;
  FrameDamage given;
  given.full = false;
  for (const RECT& r : c.given) given.rects[given.count++] = r;
  const FrameDamage damage = difference.Next(frame, given);
  ASSERT_FALSE(damage.full);
  ASSERT_EQ(damage.count, static_cast<int>(c.damage.size()));
  for (int i = 0; i < damage.count; ++i) EXPECT_EQ(damage.rects[i], c.damage[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(difference.Next(frame, Unknown()).count, 0) << "the copy took the changes";
}

std::vector<std::pair<int, int>> Column(int x, int top, int bottom) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = top; y < bottom; ++y) pixels.emplace_back(x, y);
  return pixels;
}

std::vector<std::pair<int, int>> ColumnThenRow() {
  auto pixels = Column(0, 0, 10);
  pixels.emplace_back(0, 10);
  pixels.emplace_back(63, 10);
  return pixels;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownDamage,
    ::testing::Values(
        KnownCase{"one_pixel", {RECT{0, 0, 8, 8}}, {{3, 3}}, {RECT{3, 3, 4, 4}}},
        KnownCase{"nothing_changed", {RECT{0, 0, 8, 8}}, {}, {}},
        KnownCase{"an_unchanged_row_splits", {RECT{0, 0, 8, 8}}, {{2, 1}, {5, 6}}, {RECT{2, 1, 3, 2}, RECT{5, 6, 6, 7}}},
        KnownCase{"consecutive_rows_one_band", {RECT{0, 0, 16, 16}}, {{2, 1}, {4, 2}, {3, 3}}, {RECT{2, 1, 5, 4}}},
        // Ten rows one pixel wide, then one 64 wide: joined, the band would add 630 unchanged pixels.
        KnownCase{"a_much_wider_row_starts_a_band", {RECT{0, 0, 64, 48}}, ColumnThenRow(),
                  {RECT{0, 0, 1, 10}, RECT{0, 10, 64, 11}}},
        KnownCase{"each_rectangle_on_its_own", {RECT{0, 0, 8, 8}, RECT{30, 30, 40, 40}}, {{1, 1}, {35, 31}},
                  {RECT{1, 1, 2, 2}, RECT{35, 31, 36, 32}}},
        KnownCase{"clipped_to_the_frame", {RECT{-10, 40, 100, 60}}, {{0, 47}, {63, 47}}, {RECT{0, 47, 64, 48}}}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.what); });

TEST(FrameDifference, AFrameOfAnotherSizeOrAfterForgetIsAllDamage) {
  FrameDifference difference;
  difference.Next(Image(32, 32, 0), Unknown());
  const Image larger(40, 32, 0);
  EXPECT_TRUE(difference.Next(larger, Unknown()).full) << "a frame of another size is all damage";
  difference.Forget();
  EXPECT_TRUE(difference.Next(larger, Unknown()).full) << "after Forget, all damage";
}

}  // namespace
}  // namespace platform
