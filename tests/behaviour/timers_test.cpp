// The two tick timers and the pose hold, on a scripted clock and on the headless one.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "behaviour/tick_timers.h"
#include "behaviour_fixture.h"
#include "behaviour/behaviour.h"
#include "scene/scene.h"

namespace {

using behaviour_test::SceneRig;
using behaviour_test::ScriptedClock;

constexpr std::uint32_t kWrap = 0xFFFFFFFFu;  // 2^32 - 1

TEST(TickArithmetic, ElapsedTimeAndStrictThreshold) {
  EXPECT_EQ(ElapsedTicks(250, 200), 50u);
  EXPECT_EQ(ElapsedTicks(40, kWrap - 9), 50u);  // across the wrap
  EXPECT_EQ(ElapsedTicks(0, kWrap), 1u);
  EXPECT_FALSE(TimerFires(250, 200, 50));
  EXPECT_TRUE(TimerFires(251, 200, 50));
  EXPECT_FALSE(TimerFires(40, kWrap - 9, 50));
  EXPECT_TRUE(TimerFires(41, kWrap - 9, 50));
  EXPECT_FALSE(TimerFires(7, 7, 0));
  EXPECT_TRUE(TimerFires(8, 7, 0));
  // A mark far ahead of the reading is a long time ago, not a negative time.
  EXPECT_TRUE(TimerFires(100, 200, 90));
}

// The timer variables before one CheckTimers call; unnamed ones start as a new window has them.
struct TimersBefore {
  Variant VarySpeedA = 50;
  Variant LastTickA = 0;
  Variant AdvanceA = kFalse;
  Integer VarySpeedB = 50;
  Long LastTickB = 0;
  Boolean AdvanceB = kFalse;
};

// What the call leaves: the flags and marks (the intervals never change), and how many times it read
// the clock (2, plus one fresh reading for each timer that fires).
struct TimersAfter {
  Variant AdvanceA = kFalse;
  Variant LastTickA = 0;
  Boolean AdvanceB = kFalse;
  Long LastTickB = 0;
  int reads = 2;
};

// One CheckTimers call: the state before, the clock's readings in order (A's test, [A's new mark],
// B's test, [B's new mark]), and the state after.
struct TimerCase {
  const char* name;
  TimersBefore before;
  std::vector<std::uint32_t> readings;
  TimersAfter after;
};

class CheckTimersCase : public ::testing::TestWithParam<TimerCase> {};

TEST_P(CheckTimersCase, FiresOnceAboveThresholdWithAFreshMark) {
  const TimerCase& c = GetParam();
  ScriptedClock clock;
  for (std::uint32_t reading : c.readings) clock.Queue({reading});
  SceneState s;
  s.VarySpeedA = c.before.VarySpeedA;
  s.LastTickA = c.before.LastTickA;
  s.AdvanceA = c.before.AdvanceA;
  s.VarySpeedB = c.before.VarySpeedB;
  s.LastTickB = c.before.LastTickB;
  s.AdvanceB = c.before.AdvanceB;

  CheckTimers(s, clock);

  EXPECT_EQ(s.AdvanceA, c.after.AdvanceA);
  EXPECT_EQ(s.LastTickA, c.after.LastTickA);
  EXPECT_EQ(s.AdvanceB, c.after.AdvanceB);
  EXPECT_EQ(s.LastTickB, c.after.LastTickB);
  EXPECT_EQ(s.VarySpeedA, c.before.VarySpeedA);
  EXPECT_EQ(s.VarySpeedB, c.before.VarySpeedB);
  EXPECT_EQ(clock.reads, c.after.reads);
}

constexpr Long kLongWrapMinus10 = -10;  // the tick 2^32 - 10 kept in a signed Long

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTimersCase,
    ::testing::Values(
        TimerCase{.name = "AAtThresholdDoesNotFire",
                  .before = {.LastTickA = 200, .LastTickB = 250},
                  .readings = {250, 250},
                  .after = {.LastTickA = 200, .LastTickB = 250}},
        TimerCase{.name = "AOneAboveFiresMarkIsTheNextReading",
                  .before = {.LastTickA = 200, .LastTickB = 251},
                  .readings = {251, 253, 253},
                  .after = {.AdvanceA = kTrue, .LastTickA = 253, .LastTickB = 251, .reads = 3}},
        TimerCase{.name = "BAcrossTheWrapAtThreshold",
                  .before = {.LastTickA = 40, .LastTickB = kLongWrapMinus10},
                  .readings = {40, 40},
                  .after = {.LastTickA = 40, .LastTickB = kLongWrapMinus10}},
        TimerCase{.name = "BAcrossTheWrapOneAbove",
                  .before = {.LastTickA = 41, .LastTickB = kLongWrapMinus10},
                  .readings = {41, 41, 42},
                  .after = {.LastTickA = 41, .AdvanceB = kTrue, .LastTickB = 42, .reads = 3}},
        TimerCase{.name = "BMarkAboveTwoToThe31KeepsItsBits",
                  .before = {.LastTickA = 3000000000LL, .LastTickB = -1294967296},  // the tick 3000000000
                  .readings = {3000000000u, 3000000051u, 3000000052u},
                  .after = {.LastTickA = 3000000000LL, .AdvanceB = kTrue, .LastTickB = -1294967244, .reads = 3}},
        TimerCase{.name = "LateCheckFiresOnceMarkIsNotCaughtUp",
                  .before = {.LastTickA = 1000, .LastTickB = 1290},
                  .readings = {1300, 1301, 1301},
                  .after = {.AdvanceA = kTrue, .LastTickA = 1301, .LastTickB = 1290, .reads = 3}},
        TimerCase{.name = "AFlagAlreadySetStaysSetMarkRenewed",
                  .before = {.LastTickA = 1000, .LastTickB = 1000, .AdvanceB = kTrue},
                  .readings = {1000, 1100, 1101},
                  .after = {.LastTickA = 1000, .AdvanceB = kTrue, .LastTickB = 1101, .reads = 3}},
        TimerCase{.name = "ThresholdZeroSameMillisecond",
                  .before = {.VarySpeedA = 0, .LastTickA = 500, .VarySpeedB = 100, .LastTickB = 500},
                  .readings = {500, 500},
                  .after = {.LastTickA = 500, .LastTickB = 500}},
        TimerCase{.name = "ThresholdZeroNextMillisecond",
                  .before = {.VarySpeedA = 0, .LastTickA = 500, .VarySpeedB = 100, .LastTickB = 500},
                  .readings = {501, 501, 501},
                  .after = {.AdvanceA = kTrue, .LastTickA = 501, .LastTickB = 500, .reads = 3}},
        // The first call: both marks still 0, so the tick count itself is the elapsed time. Timer A
        // is tested and marked before timer B, each mark a reading of its own.
        TimerCase{.name = "FirstCallFiresBothAInFront",
                  .before = {},
                  .readings = {1000000, 1000001, 1000002, 1000003},
                  .after = {.AdvanceA = kTrue, .LastTickA = 1000001, .AdvanceB = kTrue, .LastTickB = 1000003,
                            .reads = 4}},
        TimerCase{.name = "FirstCallAtTick50FiresNeither", .before = {}, .readings = {50, 50}, .after = {}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(CheckTimers, TwoFiringsBeforeTheConsumerCountAsOne) {
  ScriptedClock clock;
  SceneState o;
  o.VarySpeedA = 50;
  o.VarySpeedB = 1000;
  o.LastTickB = 0;
  clock.Queue({100, 100, 100, 151, 151, 151, 152, 152});
  CheckTimers(o, clock);  // fires A at 100
  CheckTimers(o, clock);  // fires A again at 151; the flag just stays set
  EXPECT_EQ(o.AdvanceA, kTrue);
  EXPECT_EQ(o.LastTickA, 151);
  o.AdvanceA = kFalse;  // what the spin step does with it
  CheckTimers(o, clock);  // 152: only 1 ms since the mark
  EXPECT_EQ(o.AdvanceA, kFalse);
}

// The pose hold needs the scene, since it draws frames.
class HoldPoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.SetStartValues();
    rig.LoadScene();
  }
  SceneRig rig;
};

TEST_F(HoldPoseTest, FramesPerHoldOnTheHeadlessClock) {
  // Each flip advances the headless clock by 16 2/3 ms; a hold draws frames until a check finds more
  // than VarySpeedA ms since its start, including the frame of the pass in which timer A fires.
  struct Row {
    Variant varySpeedA;
    std::size_t frames;
  };
  for (const Row row : {Row{0, 2}, Row{10, 2}, Row{16, 2}, Row{17, 3}, Row{30, 3}, Row{45, 4}, Row{50, 5},
                        Row{60, 5}, Row{75, 6}, Row{90, 7}}) {
    Korvel_Order& o = rig.order;
    const std::size_t before = rig.recorder.frames.size();
    o.VarySpeedA = row.varySpeedA;
    o.AdvanceA = kTrue;  // a firing left over: the hold must not take it as its own
    HoldPose(o, o.platform.clock, [&] { RenderFrame(o); });
    EXPECT_EQ(rig.recorder.frames.size() - before, row.frames) << "VarySpeedA " << row.varySpeedA;
    EXPECT_EQ(o.AdvanceA, kTrue);
  }
}

TEST_F(HoldPoseTest, TheSceneStandsStillWhileTimerBKeepsFiring) {
  Korvel_Order& o = rig.order;
  o.aLeft = 300, o.aTop = 200, o.aFrame = 6, o.bFrame = 4;
  o.BallSize = 0.75f;
  o.updateMemory.BallStep = 9;
  o.VarySpeedA = 75;
  o.VarySpeedB = 20;
  o.AdvanceB = kFalse;
  o.LastTickB = static_cast<Long>(rig.headless.clock.GetTickCount());
  HoldPose(o, o.platform.clock, [&] { RenderFrame(o); });
  ASSERT_EQ(rig.recorder.frames.size(), 6u);
  for (const auto& frame : rig.recorder.frames) {
    ASSERT_TRUE(frame.ballDst.has_value());
    EXPECT_EQ(*frame.ballDst, (platform::RECT{300, 200, 375, 275}));
    EXPECT_EQ(frame.ballLabel, "ball6.bmp");
    EXPECT_EQ(frame.babeLabel, "babe4.bmp");
  }
  EXPECT_EQ(o.AdvanceB, kTrue);  // left for a later pass's babe step
  EXPECT_EQ(o.aLeft, 300);
  EXPECT_EQ(o.bFrame, 4);
}

TEST(HoldPose, ThresholdZeroReturnsAfterTheFirstCheckThatSeesTimeMoveOn) {
  ScriptedClock clock;
  SceneRig rig(&clock);
  rig.SetStartValues();
  rig.LoadScene();
  Korvel_Order& o = rig.order;
  o.VarySpeedA = 0;
  o.VarySpeedB = 1000;
  o.LastTickB = 5000;
  // The mark, then a check in the same millisecond (A, B), then one a millisecond later (A, A's mark, B).
  clock.Queue({5000, 5000, 5000, 5001, 5001, 5001});
  HoldPose(o, o.platform.clock, [&] { RenderFrame(o); });
  EXPECT_EQ(rig.recorder.frames.size(), 2u);
  EXPECT_EQ(o.LastTickA, 5001);

  // When the clock has already moved on at the first check, the one frame of that pass is all.
  clock.Queue({6000, 6001, 6001, 6001});
  HoldPose(o, o.platform.clock, [&] { RenderFrame(o); });
  EXPECT_EQ(rig.recorder.frames.size(), 3u);
}

}  // namespace
