// The ball: speed from r, presets, spin, move, bounce tests and the order of UpdateScene's steps.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "behaviour/ball_motion.h"
#include "behaviour_fixture.h"
#include "scene/clipping.h"
#include "behaviour/behaviour.h"

namespace {

using korvel_test::Rig;
using behaviour_test::SpyRandom;

float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(BallStepFor, FromZeroToJustBelowOne) {
  struct Row {
    float r;
    int step;
  };
  // The product (r + 0.3) x 9 lies in [2.7, 11.7). No single-precision r makes it an exact half
  // (every float in [0, 1) was tried), so each pair below is the last r of one step and the first
  // of the next. Where the sum is taken in single precision the first r of 5, 7, 9 and 11 would
  // give an exact x.5 and round down to the even step; in double it stays above the half.
  const std::vector<Row> rows = {
      {0.0f, 3},
      {FloatOfBits(0x3DB60B60), 3}, {FloatOfBits(0x3DB60B61), 4},  // about 0.0888889
      {FloatOfBits(0x3E4CCCCC), 4}, {0.2f, 5},                      // 0.2f: 4.50000003
      {FloatOfBits(0x3E9F49F4), 5}, {FloatOfBits(0x3E9F49F5), 6},
      {FloatOfBits(0x3ED82D82), 6}, {FloatOfBits(0x3ED82D83), 7},
      {FloatOfBits(0x3F088888), 7}, {FloatOfBits(0x3F088889), 8},
      {FloatOfBits(0x3F24FA4F), 8}, {FloatOfBits(0x3F24FA50), 9},
      {0.75f, 9},  // 9.45
      {FloatOfBits(0x3F416C16), 9}, {FloatOfBits(0x3F416C17), 10},
      {FloatOfBits(0x3F5DDDDD), 10}, {FloatOfBits(0x3F5DDDDE), 11},
      {FloatOfBits(0x3F7A4FA4), 11}, {FloatOfBits(0x3F7A4FA5), 12},
      {FloatOfBits(0x3F7FFFFF), 12},  // the largest float below 1: 11.6999995
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BallStepFor(row.r), row.step) << "r = " << std::hexfloat << row.r;
  }
}

TEST(SpinIntervalFor, FasterBallSpinsFaster) {
  EXPECT_EQ(SpinIntervalFor(3), 90);
  EXPECT_EQ(SpinIntervalFor(9), 30);
  EXPECT_EQ(SpinIntervalFor(12), 0);
  EXPECT_EQ(SpinIntervalFor(2), 100);
}

TEST(LayerPresetOf, ScaleAndLimitsPerLayer) {
  struct Row {
    Integer korvel;
    Single ballSize;
    Variant drawn, right, bottom;
  };
  for (const Row& row : {Row{0, 0.9f, 90, 545, 420}, Row{1, 0.75f, 75, 570, 400}, Row{2, 0.55f, 55, 590, 385},
                         Row{3, 0.35f, 35, 620, 365}}) {
    const LayerPreset& preset = LayerPresetOf(row.korvel);
    EXPECT_EQ(preset.ballSize, row.ballSize) << row.korvel;
    // The scale as the frame draws it: the 100-pixel frame rounded to whole pixels.
    EXPECT_EQ(ScaledSide(preset.ballSize, 100), row.drawn) << row.korvel;
    EXPECT_EQ(preset.rightLimit, row.right) << row.korvel;
    EXPECT_EQ(preset.bottomLimit, row.bottom) << row.korvel;
  }
  EXPECT_THROW(LayerPresetOf(4), std::out_of_range);
  EXPECT_THROW(LayerPresetOf(-1), std::out_of_range);
}

TEST(SpinBall, StepsAndWraps) {
  struct Row {
    Integer backwards, frame, lastWrapForwards;
    Integer expectFrame, expectLastWrapForwards;
  };
  for (const Row& row : {Row{kFalse, 0, kFalse, 1, kFalse}, Row{kFalse, 13, kFalse, 14, kFalse},
                         Row{kFalse, 14, kFalse, 0, kTrue}, Row{kFalse, 14, kTrue, 0, kTrue},
                         Row{kTrue, 14, kTrue, 13, kTrue}, Row{kTrue, 1, kTrue, 0, kTrue},
                         Row{kTrue, 0, kTrue, 14, kFalse}, Row{kTrue, 0, kFalse, 14, kFalse}}) {
    SceneState s;
    s.SpinState = {row.backwards, row.lastWrapForwards};
    s.aFrame = row.frame;
    s.AdvanceA = kTrue;
    SpinBall(s);
    EXPECT_EQ(s.aFrame, row.expectFrame) << row.backwards << " from " << row.frame;
    EXPECT_EQ(s.SpinState[1], row.expectLastWrapForwards) << row.backwards << " from " << row.frame;
    EXPECT_EQ(s.SpinState[0], row.backwards);
    EXPECT_EQ(s.AdvanceA, kFalse);
  }
}

TEST(MoveBall, AlongEachDiagonal) {
  struct Row {
    Variant up, down, left, right;
    Variant expectTop, expectLeft;
  };
  for (const Row& row : {Row{kTrue, kFalse, kTrue, kFalse, 93, 193}, Row{kTrue, kFalse, kFalse, kTrue, 93, 207},
                         Row{kFalse, kTrue, kTrue, kFalse, 107, 193}, Row{kFalse, kTrue, kFalse, kTrue, 107, 207}}) {
    SceneState s;
    s.aTop = 100, s.aLeft = 200;
    s.zUp = row.up, s.zDown = row.down, s.zLeft = row.left, s.zRight = row.right;
    MoveBall(s, 7);
    EXPECT_EQ(s.aTop, row.expectTop);
    EXPECT_EQ(s.aLeft, row.expectLeft);
  }
}

TEST(TestBounces, StrictLimitsBothAxesAndNoClamp) {
  // The ball comes from the opposite direction of each test, so a fired test is seen turning it.
  struct Row {
    const char* name;
    Variant left, top;
    bool turnsRight, turnsLeft, turnsDown, turnsUp;
  };
  constexpr Variant kRight = 570, kBottom = 400;
  for (const Row& row : {Row{"left -5", -5, 200, false, false, false, false},
                         Row{"left -6", -6, 200, true, false, false, false},
                         Row{"left at the limit", kRight, 200, false, false, false, false},
                         Row{"left above the limit", kRight + 1, 200, false, true, false, false},
                         Row{"top -5", 300, -5, false, false, false, false},
                         Row{"top -6", 300, -6, false, false, true, false},
                         Row{"top at the limit", 300, kBottom, false, false, false, false},
                         Row{"top above the limit", 300, kBottom + 1, false, false, false, true},
                         Row{"top-left corner", -17, -6, true, false, true, false},
                         Row{"bottom-right corner", kRight + 12, kBottom + 12, false, true, false, true}}) {
    SceneState s;
    s.aLeft = row.left, s.aTop = row.top;
    // Heading out through whichever edge the row tests.
    s.zLeft = row.turnsRight || !row.turnsLeft ? kTrue : kFalse;
    s.zRight = s.zLeft == kTrue ? kFalse : kTrue;
    s.zUp = row.turnsDown || !row.turnsUp ? kTrue : kFalse;
    s.zDown = s.zUp == kTrue ? kFalse : kTrue;
    const Variant leftBefore = s.zLeft, upBefore = s.zUp;
    s.ChangeDirection = kFalse;

    TestBounces(s, kRight, kBottom);

    const bool any = row.turnsRight || row.turnsLeft || row.turnsDown || row.turnsUp;
    EXPECT_EQ(s.ChangeDirection, any ? kTrue : kFalse) << row.name;
    if (row.turnsRight) { EXPECT_EQ(s.zRight, kTrue) << row.name; }
    if (row.turnsLeft) { EXPECT_EQ(s.zLeft, kTrue) << row.name; }
    if (row.turnsDown) { EXPECT_EQ(s.zDown, kTrue) << row.name; }
    if (row.turnsUp) { EXPECT_EQ(s.zUp, kTrue) << row.name; }
    if (!row.turnsRight && !row.turnsLeft) { EXPECT_EQ(s.zLeft, leftBefore) << row.name; }
    if (!row.turnsDown && !row.turnsUp) { EXPECT_EQ(s.zUp, upBefore) << row.name; }
    EXPECT_NE(s.zLeft, s.zRight) << row.name;
    EXPECT_NE(s.zUp, s.zDown) << row.name;
    EXPECT_EQ(s.aLeft, row.left) << row.name;
    EXPECT_EQ(s.aTop, row.top) << row.name;
  }
  // A ball that already moves inwards, beyond a limit, is turned inwards again and asks again.
  SceneState s;
  s.aLeft = 600, s.aTop = 200, s.zLeft = kTrue, s.zRight = kFalse, s.zUp = kTrue, s.zDown = kFalse;
  TestBounces(s, 590, 385);
  EXPECT_EQ(s.zLeft, kTrue);
  EXPECT_EQ(s.ChangeDirection, kTrue);
}

// UpdateScene on a window object without surfaces: nothing in it draws outside the kick.
class UpdateSceneTest : public ::testing::Test {
 protected:
  UpdateSceneTest() : rig({.random = &random}) { rig.SetStartValues(); }
  SpyRandom random;
  Rig rig;
  Korvel_Order& o = rig.order;
};

TEST_F(UpdateSceneTest, TheFirstPassFromTheStartValues) {
  CheckTimers(o, o.platform.clock);  // at the headless clock's start, far above 50: both timers fire
  ASSERT_EQ(o.AdvanceA, kTrue);
  ASSERT_EQ(o.AdvanceB, kTrue);
  random.Queue({0.5f});  // 7.2: a step of 7
  UpdateScene(o);
  EXPECT_EQ(o.aLeft, 0);
  EXPECT_EQ(o.aTop, 0);
  EXPECT_EQ(o.aFrame, 1);
  EXPECT_EQ(o.bFrame, 0);  // the tracking table at aLeft 0
  EXPECT_EQ(o.updateMemory.BallStep, 7);
  EXPECT_EQ(o.VarySpeedA, 50);
  EXPECT_EQ(o.BallSize, 0.75f);
  EXPECT_EQ(o.updateMemory.RightLimit, 570);
  EXPECT_EQ(o.updateMemory.BottomLimit, 400);
  EXPECT_EQ(o.SpinState[0], kFalse);
  EXPECT_EQ(o.ChangeDirection, kFalse);
  EXPECT_EQ(o.zDown, kTrue);
  EXPECT_EQ(o.zLeft, kTrue);
  EXPECT_EQ(random.calls, (std::vector<std::string>{"Randomize", "Rnd"}));
}

TEST_F(UpdateSceneTest, TheFirstBounceComesOnTheSecondOrThirdPass) {
  struct Row {
    float r;
    int step;
    int bouncePass;
  };
  for (const Row& row : {Row{0.0f, 3, 3}, Row{0.2f, 5, 3}, Row{0.34f, 6, 2}, Row{0.99f, 12, 2}}) {
    Rig fresh({.random = &random});
    fresh.SetStartValues();
    Korvel_Order& f = fresh.order;
    random.Queue({row.r, 0.5f});
    int pass = 0;
    while (f.zLeft == kTrue && pass < 5) {
      CheckTimers(f, f.platform.clock);
      UpdateScene(f);
      ++pass;
      if (pass == 1) { EXPECT_EQ(f.updateMemory.BallStep, row.step); }
    }
    EXPECT_EQ(pass, row.bouncePass) << "step " << row.step;
    EXPECT_EQ(f.aLeft, -static_cast<Variant>(row.step) * (row.bouncePass - 1));
    EXPECT_EQ(f.zRight, kTrue);
    EXPECT_EQ(f.updateMemory.BallStep, 7);  // the bounce's change of direction drew 0.5
  }
}

TEST_F(UpdateSceneTest, WorkedBounceExample) {
  o.Korvel = 2, o.BallSize = 0.55f;
  o.updateMemory.RightLimit = 590, o.updateMemory.BottomLimit = 385, o.updateMemory.BallStep = 7;
  o.zDown = kTrue, o.zUp = kFalse, o.zRight = kTrue, o.zLeft = kFalse;
  o.VarySpeedA = 50;
  o.aLeft = 586, o.aTop = 300;
  o.SpinState = {kFalse, kTrue};
  o.ChangeDirection = kFalse;
  random.Queue({0.75f});

  UpdateScene(o);
  EXPECT_EQ(o.aTop, 307);
  EXPECT_EQ(o.aLeft, 593);
  EXPECT_EQ(o.zLeft, kTrue);
  EXPECT_EQ(o.zRight, kFalse);
  EXPECT_EQ(o.zDown, kTrue);
  EXPECT_EQ(o.ChangeDirection, kFalse);
  EXPECT_EQ(o.updateMemory.BallStep, 9);
  EXPECT_EQ(o.VarySpeedA, 30);
  EXPECT_EQ(o.SpinState[0], kTrue);
  EXPECT_EQ(o.BallSize, 0.55f);
  EXPECT_EQ(o.updateMemory.RightLimit, 590);

  UpdateScene(o);
  EXPECT_EQ(o.aTop, 316);
  EXPECT_EQ(o.aLeft, 584);
  EXPECT_EQ(random.calls.size(), 2u);  // no second change of direction

  o.aFrame = 5;
  o.AdvanceA = kTrue;
  UpdateScene(o);
  EXPECT_EQ(o.aFrame, 4);  // backwards now
}

TEST_F(UpdateSceneTest, TheTighterLimitAfterALayerChange) {
  o.Korvel = 3, o.BallSize = 0.35f;
  o.updateMemory.RightLimit = 620, o.updateMemory.BottomLimit = 365, o.updateMemory.BallStep = 5;
  o.zRight = kTrue, o.zLeft = kFalse, o.zDown = kTrue, o.zUp = kFalse;
  o.aLeft = 610, o.aTop = 100;
  o.ChangeDirection = kFalse;
  o.Picture1_Click();  // to layer 2
  ASSERT_EQ(o.Korvel, 2);

  random.Queue({0.0f});  // a step of 3
  UpdateScene(o);
  EXPECT_EQ(o.aLeft, 615);  // within the old limit of 620: no test fires
  EXPECT_EQ(o.zRight, kTrue);
  EXPECT_EQ(o.updateMemory.RightLimit, 590);
  EXPECT_EQ(o.BallSize, 0.55f);

  // Every pass beyond 590 turns the ball left (again) and draws a new step, until it is back within.
  random.Queue({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  std::vector<Variant> lefts;
  std::size_t draws = random.calls.size();
  for (int pass = 0; pass < 12; ++pass) {
    UpdateScene(o);
    lefts.push_back(o.aLeft);
    const bool beyond = o.aLeft > 590;
    EXPECT_EQ(random.calls.size(), draws + (beyond ? 2u : 0u)) << "at " << o.aLeft;
    draws = random.calls.size();
    if (beyond) { EXPECT_EQ(o.zLeft, kTrue); }
  }
  // 615 + 3 = 618 turns; then 615, 612, ... 591 each turn again; 588 does not.
  EXPECT_EQ(lefts.front(), 618);
  EXPECT_EQ(lefts.back(), 585);
  EXPECT_EQ(o.zLeft, kTrue);
}

TEST_F(UpdateSceneTest, TheSpinDirectionFollowsTheLastWrap) {
  auto changeDirection = [&] {
    o.ChangeDirection = kTrue;
    random.Queue({0.5f});
    UpdateScene(o);
  };
  o.aLeft = 300, o.aTop = 200;
  // Until the first wrap every change of direction leaves the spin forwards.
  changeDirection();
  EXPECT_EQ(o.SpinState[0], kFalse);
  // A forward wrap, then a change of direction: backwards, and it stays so through further changes.
  o.aFrame = 14;
  o.AdvanceA = kTrue;
  UpdateScene(o);
  EXPECT_EQ(o.aFrame, 0);
  EXPECT_EQ(o.SpinState[1], kTrue);
  EXPECT_EQ(o.SpinState[0], kFalse);  // not until the change of direction
  changeDirection();
  EXPECT_EQ(o.SpinState[0], kTrue);
  changeDirection();
  EXPECT_EQ(o.SpinState[0], kTrue);
  // A backward wrap from 0 to 14; the next change of direction makes it spin forwards.
  o.aFrame = 0;
  o.AdvanceA = kTrue;
  UpdateScene(o);
  EXPECT_EQ(o.aFrame, 14);
  EXPECT_EQ(o.SpinState[1], kFalse);
  changeDirection();
  EXPECT_EQ(o.SpinState[0], kFalse);
}

TEST_F(UpdateSceneTest, AStepOf12SpinsAtEveryPassWhereTheClockMovedOn) {
  o.aLeft = 300, o.aTop = 200;
  o.ChangeDirection = kTrue;
  random.Queue({0.99f});
  UpdateScene(o);
  ASSERT_EQ(o.VarySpeedA, 0);
  o.LastTickA = o.platform.clock.GetTickCount();
  o.AdvanceA = kFalse;
  const Integer frame = o.aFrame;
  for (int pass = 1; pass <= 5; ++pass) {
    rig.headless.clock.AdvanceMs(1);
    CheckTimers(o, o.platform.clock);
    UpdateScene(o);
    EXPECT_EQ(o.aFrame, (frame + pass) % 15);
  }
  CheckTimers(o, o.platform.clock);  // the same millisecond: no spin
  UpdateScene(o);
  EXPECT_EQ(o.aFrame, (frame + 5) % 15);
}

TEST_F(UpdateSceneTest, AHotspotRequestIsServedAfterTheBabeStepAndTheMove) {
  o.aLeft = 300, o.aTop = 200, o.bFrame = 4;
  o.updateMemory.BallStep = 4, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400;
  o.BallSize = 0.75f;
  o.zDown = kTrue, o.zUp = kFalse, o.zRight = kTrue, o.zLeft = kFalse;
  o.ChangeDirection = kFalse;
  o.Picture1_Click();  // layer 1 -> 0, as if during the last frame's message processing
  o.AdvanceB = kTrue;
  random.Queue({0.5f});
  UpdateScene(o);
  EXPECT_EQ(o.bFrame, 19);           // the babe step ran: her reaction started
  EXPECT_EQ(o.aLeft, 304);           // moved with the old step
  EXPECT_EQ(o.updateMemory.BallStep, 7);
  EXPECT_EQ(o.BallSize, 0.9f);       // then layer 0's preset
  EXPECT_EQ(o.updateMemory.RightLimit, 545);
  EXPECT_EQ(o.updateMemory.BottomLimit, 420);
}

}  // namespace
