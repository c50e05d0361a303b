// The damage of frames that come without their own: rows compared with the last frame shown.
#include <gtest/gtest.h>

#include "present/frame_difference.h"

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

TEST(FrameDifference, KnownDamageIsTakenAsGivenAndKeptInTheCopy) {
  FrameDifference difference;
  Image frame(32, 32, 0);
  difference.Next(frame, Unknown());
  frame.At(3, 3) = 7;
  FrameDamage given;
  given.full = false;
  given.count = 1;
  given.rects[0] = RECT{0, 0, 8, 8};
  const FrameDamage taken = difference.Next(frame, given);
  EXPECT_FALSE(taken.full);
  ASSERT_EQ(taken.count, 1);
  EXPECT_EQ(taken.rects[0], given.rects[0]);
  EXPECT_EQ(difference.Next(frame, Unknown()).count, 0) << "the copy followed the given damage";

  const Image larger(40, 32, 0);
  EXPECT_TRUE(difference.Next(larger, Unknown()).full) << "a frame of another size is all damage";
  difference.Forget();
  EXPECT_TRUE(difference.Next(larger, Unknown()).full) << "after Forget, all damage";
}

}  // namespace
}  // namespace platform
