// The babe: tracking table, kick test, the kick pose by pose, the front-layer routine, the reaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/babe_rules.h"
#include "behaviour/kick_poses.h"
#include "behaviour_fixture.h"
#include "behaviour/behaviour.h"

namespace {

using korvel_test::Rig;
using korvel_test::ShownFrame;
using behaviour_test::SpyRandom;

TEST(TrackingFrameFor, Bounds) {
  struct Row {
    Variant aLeft;
    Integer frame;
  };
  for (const Row& row : {Row{-1000, 0}, Row{-17, 0}, Row{50, 0}, Row{51, 1}, Row{100, 1}, Row{101, 2},
                         Row{150, 2}, Row{151, 3}, Row{230, 3}, Row{231, 4}, Row{320, 4}, Row{321, 5},
                         Row{400, 5}, Row{401, 6}, Row{632, 6}, Row{1000, 6}}) {
    EXPECT_EQ(TrackingFrameFor(row.aLeft), std::optional<Integer>(row.frame)) << row.aLeft;
  }
  EXPECT_EQ(TrackingFrameFor(-1001), std::nullopt);
  EXPECT_EQ(TrackingFrameFor(1001), std::nullopt);
}

TEST(KickTestHolds, Bounds) {
  struct Row {
    Integer bFrame;
    Variant aLeft, aTop;
    Integer korvel;
    bool kicks;
  };
  for (const Row& row : {Row{4, 241, 176, 1, true}, Row{4, 299, 274, 1, true}, Row{6, 250, 200, 1, true},
                         Row{4, 240, 200, 1, false}, Row{4, 300, 200, 1, false}, Row{4, 250, 175, 1, false},
                         Row{4, 250, 275, 1, false}, Row{3, 250, 200, 1, false}, Row{2, 250, 200, 1, false},
                         Row{0, 250, 200, 1, false}, Row{4, 250, 200, 0, false}, Row{4, 250, 200, 2, false},
                         Row{4, 250, 200, 3, false}}) {
    EXPECT_EQ(KickTestHolds(row.bFrame, row.aLeft, row.aTop, row.korvel), row.kicks)
        << "bFrame " << row.bFrame << " at " << row.aLeft << ", " << row.aTop << " Korvel " << row.korvel;
  }
}

TEST(KickPoses, MoveTheBall24UpAnd76Right) {
  Variant up = 0, right = 0;
  for (const KickPose& pose : kKickPoses) {
    up -= pose.topChange;
    right += pose.leftChange;
  }
  EXPECT_EQ(up, 24);
  EXPECT_EQ(right, 76);
  EXPECT_EQ(kKickPoses.back().ballSize, std::optional<Single>(0.35f));
}

// A window in tracking mode, the ball behind the babe, the timers just renewed.
class BabeTest : public ::testing::Test {
 protected:
  BabeTest() : rig({.random = &random}) {
    rig.SetStartValues();
    Korvel_Order& o = rig.order;
    o.BallSize = 0.75f;
    o.updateMemory.BallStep = 5, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400;
    o.ChangeDirection = kFalse;
    o.VarySpeedA = 50;
    o.LastTickA = o.LastTickB = static_cast<Long>(rig.headless.clock.GetTickCount());
  }
  // One pass of the main loop with only timer B's firing to act on.
  void BabePass() {
    rig.order.AdvanceA = kFalse;
    rig.order.AdvanceB = kTrue;
    UpdateScene(rig.order);
  }
  SpyRandom random;
  Rig rig;
  Korvel_Order& o = rig.order;
};

// The kick test is read before the same step's tracking table.
TEST_F(BabeTest, TheKickTestReadsTheFrameOfThePreviousStep) {
  o.aLeft = 250, o.aTop = 200, o.updateMemory.BallStep = 0;
  o.bFrame = 2;  // the first step after a reaction: frame 2 never kicks
  BabePass();
  EXPECT_EQ(o.bFrame, 4);
  EXPECT_EQ(rig.recorder.flips, 0);
  EXPECT_EQ(o.Korvel, 1);
  // Nor at a boundary position with a kicking frame.
  o.aLeft = 240;
  BabePass();
  EXPECT_EQ(rig.recorder.flips, 0);
  EXPECT_EQ(o.bFrame, 4);
}

class KickTest : public BabeTest {
 protected:
  void SetUp() override { rig.LoadScene(); }
};

TEST_F(KickTest, WorkedExamplePoseByPose) {
  o.aLeft = 250, o.aTop = 200, o.bFrame = 4, o.aFrame = 9;
  o.zDown = kFalse, o.zUp = kTrue, o.zLeft = kTrue, o.zRight = kFalse;
  o.SpinState = {kTrue, kTrue};
  BabePass();

  // Group the flipped frames into poses: every pose differs from the one before in the ball's frame.
  struct Pose {
    ShownFrame shown;
    int frames;
  };
  std::vector<Pose> poses;
  for (const ShownFrame& frame : rig.recorder.Poses()) {
    ASSERT_TRUE(frame.ballDst.has_value());
    if (poses.empty() || poses.back().shown.ballLabel != frame.ballLabel ||
        poses.back().shown.babeLabel != frame.babeLabel || *poses.back().shown.ballDst != *frame.ballDst) {
      poses.push_back({frame, 1});
    } else {
      ++poses.back().frames;
    }
  }
  struct Expected {
    Variant left, top, size;
    int ballFrame, babeFrame, frames;
  };
  // Each hold lasts until more than VarySpeedA ms have passed on the 60 Hz clock, counted in frames.
  const std::vector<Expected> expected = {
      {250, 200, 75, 0, 14, 2}, {250, 200, 75, 1, 11, 3}, {250, 200, 75, 2, 12, 3},
      {251, 190, 72, 4, 13, 3}, {253, 180, 68, 5, 14, 3}, {256, 170, 65, 6, 15, 3},
      {260, 160, 61, 7, 16, 3}, {265, 150, 58, 8, 17, 4}, {270, 140, 55, 9, 18, 4},
      {275, 130, 52, 0, 3, 4},  {281, 125, 49, 1, 4, 5},  {288, 126, 46, 2, 4, 5},
      {296, 131, 43, 3, 4, 5},  {305, 141, 40, 4, 5, 6},  {315, 156, 37, 5, 4, 6},
      {326, 176, 35, 6, 4, 6},
  };
  ASSERT_EQ(poses.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const ShownFrame& shown = poses[i].shown;
    SCOPED_TRACE("pose " + std::to_string(i + 1));
    EXPECT_EQ(*shown.ballDst, (platform::RECT{static_cast<std::int32_t>(e.left), static_cast<std::int32_t>(e.top),
                                              static_cast<std::int32_t>(e.left + e.size),
                                              static_cast<std::int32_t>(e.top + e.size)}));
    EXPECT_EQ(shown.ballLabel, "ball" + std::to_string(e.ballFrame) + ".bmp");
    EXPECT_EQ(shown.babeLabel, "babe" + std::to_string(e.babeFrame) + ".bmp");
    EXPECT_EQ(poses[i].frames, e.frames);
  }

  // The end values, the tracking step at the new position, then the move and the bounce tests of
  // the same pass, which turn nothing and so ask for no change of direction.
  EXPECT_EQ(o.aLeft, 328);
  EXPECT_EQ(o.aTop, 178);
  EXPECT_EQ(o.bFrame, 5);
  EXPECT_EQ(o.aFrame, 6);
  EXPECT_EQ(o.Korvel, 3);
  EXPECT_EQ(o.BallSize, 0.35f);
  EXPECT_EQ(o.updateMemory.BallStep, 2);
  EXPECT_EQ(o.updateMemory.RightLimit, 620);
  EXPECT_EQ(o.updateMemory.BottomLimit, 365);
  EXPECT_EQ(o.VarySpeedA, 75);
  EXPECT_EQ(o.zDown, kTrue);
  EXPECT_EQ(o.zUp, kFalse);
  EXPECT_EQ(o.zRight, kTrue);
  EXPECT_EQ(o.zLeft, kFalse);
  EXPECT_EQ(o.SpinState[0], kFalse);
  EXPECT_EQ(o.SpinState[1], kTrue);
  EXPECT_EQ(o.ClickState[2], kFalse);
  EXPECT_EQ(o.LayerBadge[0], kTrue);
  EXPECT_EQ(o.ChangeDirection, kFalse);
  EXPECT_TRUE(random.calls.empty());
  // Both timers have fired during the holds and wait for the next pass.
  EXPECT_EQ(o.AdvanceA, kTrue);
  EXPECT_EQ(o.AdvanceB, kTrue);

  UpdateScene(o);
  EXPECT_EQ(o.aFrame, 7);
  EXPECT_EQ(o.bFrame, 5);  // a tracking step at once, at 328
  EXPECT_EQ(o.aLeft, 330);
  EXPECT_EQ(rig.recorder.flips, 65);  // no further kick
}

TEST_F(KickTest, FromEitherEndOfTheReach) {
  struct Row {
    Variant left;
    Variant endLeft;
    Integer babeFrame;
  };
  for (const Row& row : {Row{241, 317, 4}, Row{244, 320, 4}, Row{245, 321, 5}, Row{299, 375, 5}}) {
    o.aLeft = row.left, o.aTop = 176, o.bFrame = 6, o.Korvel = 1;
    BabePass();
    // The tracking step sees the kick's end position; the same pass then moves the ball by 2.
    EXPECT_EQ(o.aLeft, row.endLeft + 2) << row.left;
    EXPECT_EQ(o.aTop, 152 + 2) << row.left;
    EXPECT_EQ(o.bFrame, row.babeFrame) << row.left;
    EXPECT_EQ(o.Korvel, 3) << row.left;
  }
}

TEST_F(KickTest, ClicksDuringTheKickChangeNothing) {
  o.aLeft = 250, o.aTop = 200, o.bFrame = 4;
  // The clicks and double clicks arrive during the holds.
  for (std::int64_t flip : {1, 5, 20, 40, 64}) {
    rig.headless.display.ScheduleInput(flip, {platform::InputEvent::Kind::ButtonDown, 0, 200, 380, 1});
    rig.headless.display.ScheduleInput(flip, {platform::InputEvent::Kind::ButtonUp, 0, 200, 380, 1});
    rig.headless.display.ScheduleInput(flip, {platform::InputEvent::Kind::ButtonDown, 0, 200, 380, 2});
    rig.headless.display.ScheduleInput(flip, {platform::InputEvent::Kind::ButtonUp, 0, 200, 380, 2});
  }
  BabePass();
  EXPECT_EQ(rig.recorder.flips, 65);
  EXPECT_EQ(o.Korvel, 3);
  EXPECT_EQ(o.Fidget, kTrue);
  EXPECT_EQ(o.ClickState[0], kFalse);
  EXPECT_EQ(o.ChangeDirection, kFalse);
  EXPECT_EQ(o.PriorLayer, 0);
}

TEST_F(KickTest, TheSpaceBarEndsTheRunInTheMiddleOfAPose) {
  o.aLeft = 250, o.aTop = 200, o.bFrame = 4;
  rig.headless.display.ScheduleInput(10, {platform::InputEvent::Kind::Key, 32, 0, 0, 1});
  EXPECT_EQ(platform::RunToExit([&] { BabePass(); }), 0);
  EXPECT_EQ(rig.recorder.flips, 10);  // the fourth pose's second frame; nothing after it
  EXPECT_EQ(o.Korvel, 1);
  EXPECT_EQ(o.BallSurfaces.size(), 1u);  // released
}

TEST_F(BabeTest, TheFrontLayerRoutinesTwentySteps) {
  o.Korvel = 0, o.bFrame = 2, o.BallSize = 0.9f;
  o.updateMemory.RightLimit = 545, o.updateMemory.BottomLimit = 420, o.updateMemory.BallStep = 2;
  o.aLeft = 300, o.aTop = 200;
  o.zDown = kTrue, o.zUp = kFalse, o.zRight = kTrue, o.zLeft = kFalse;
  o.VarySpeedA = 100;
  o.SpinState = {kTrue, kTrue};
  std::vector<Integer> frames;
  for (int step = 0; step < 20; ++step) {
    EXPECT_EQ(o.Korvel, 0) << "before step " << step + 1;
    BabePass();
    frames.push_back(o.bFrame);
  }
  EXPECT_EQ(frames, (std::vector<Integer>{3, 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
  EXPECT_EQ(o.Korvel, 1);
  EXPECT_EQ(o.BallSize, 0.75f);
  EXPECT_EQ(o.updateMemory.RightLimit, 570);
  EXPECT_EQ(o.updateMemory.BottomLimit, 400);
  EXPECT_EQ(o.updateMemory.RewindFlag[0], kFalse);
  // No change of direction: speed, spin interval, direction and spin stay; no badge.
  EXPECT_EQ(o.ChangeDirection, kFalse);
  EXPECT_TRUE(random.calls.empty());
  EXPECT_EQ(o.updateMemory.BallStep, 2);
  EXPECT_EQ(o.VarySpeedA, 100);
  EXPECT_EQ(o.zRight, kTrue);
  EXPECT_EQ(o.SpinState[0], kTrue);
  EXPECT_EQ(o.LayerBadge[0], kFalse);
  EXPECT_EQ(o.aLeft, 340);
  // Back in tracking mode.
  BabePass();
  EXPECT_EQ(o.bFrame, 5);
}

TEST_F(BabeTest, TheReactionSequence) {
  o.aLeft = 300, o.aTop = 200, o.bFrame = 6, o.updateMemory.BallStep = 0;
  o.Korvel = 3;
  o.Picture1_Click();
  ASSERT_EQ(o.Korvel, 2);
  random.Queue({0.0f});
  UpdateScene(o);  // a pass without timer B: the babe keeps her frame until the next firing
  EXPECT_EQ(o.bFrame, 6);
  EXPECT_EQ(o.ClickState[2], kFalse);
  o.Picture1_Click();  // a second click while the reaction is pending is taken
  ASSERT_EQ(o.Korvel, 1);
  random.Queue({0.0f});

  struct Row {
    Integer frame, varySpeedB;
    bool busy;
  };
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : {Row{19, 100, true}, Row{20, 90, true}, Row{21, 80, true}, Row{22, 70, true},
                           Row{2, 60, false}}) {
      BabePass();
      EXPECT_EQ(o.bFrame, row.frame) << "round " << round;
      EXPECT_EQ(o.VarySpeedB, row.varySpeedB) << "round " << round;
      EXPECT_EQ(o.ClickState[2], row.busy ? kTrue : kFalse) << "frame " << row.frame;
      EXPECT_EQ(o.Fidget, row.busy ? kFalse : kTrue) << "frame " << row.frame;
      EXPECT_EQ(o.Cycle, row.busy ? kFalse : kTrue) << "frame " << row.frame;
    }
    EXPECT_EQ(o.ClickState[0], kFalse);
    // Tracking again, at intervals of more than 60 ms from now on.
    BabePass();
    EXPECT_EQ(o.bFrame, 4);
    EXPECT_EQ(o.VarySpeedB, 60);
    // Each later reaction again starts at 100 and ends at 60.
    o.Picture1_DblClick();
    random.Queue({0.0f});
  }
}

TEST_F(BabeTest, AClickDuringTheFallingPhaseThenTheRoutineGoesOnFalling) {
  o.Korvel = 0, o.bFrame = 7, o.updateMemory.RewindFlag[0] = kTrue, o.updateMemory.BallStep = 0;
  o.aLeft = 300, o.aTop = 200;
  o.Picture1_Click();  // Korvel stays 0
  random.Queue({0.0f});
  std::vector<Integer> frames;
  for (int step = 0; step < 8; ++step) {
    BabePass();
    frames.push_back(o.bFrame);
  }
  EXPECT_EQ(frames, (std::vector<Integer>{19, 20, 21, 22, 2, 1, 0, 0}));
  EXPECT_EQ(o.Korvel, 1);
  EXPECT_EQ(o.BallSize, 0.75f);
}

TEST_F(BabeTest, LeavingLayer0WhileFallingKeepsTheRewindFlag) {
  o.Korvel = 0, o.bFrame = 7, o.updateMemory.RewindFlag[0] = kTrue, o.updateMemory.BallStep = 0;
  o.aLeft = 300, o.aTop = 200;
  o.PriorLayer = 0;
  o.Picture1_DblClick();  // 0 -> 1
  ASSERT_EQ(o.Korvel, 1);
  random.Queue({0.0f, 0.0f});
  for (int step = 0; step < 5; ++step) BabePass();  // the reaction, ending on frame 2
  EXPECT_EQ(o.updateMemory.RewindFlag[0], kTrue);
  o.Picture1_Click();  // back to layer 0
  for (int step = 0; step < 5; ++step) BabePass();
  ASSERT_EQ(o.bFrame, 2);
  BabePass();
  EXPECT_EQ(o.bFrame, 1);  // the next front-layer routine starts by counting down
}

}  // namespace
