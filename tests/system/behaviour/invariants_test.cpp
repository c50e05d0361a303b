// The invariant check: silent on sound states, and naming each kind of broken one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "scene/scene_invariants.h"

namespace {

using korvel_test::Rig;

// The state when the main loop starts, with the scene's pictures stood in for by one empty surface
// each, which is all the check looks at.
void StartState(Rig& rig) {
  rig.SetStartValues();
  // One slot for each value of aFrame, 0..14, and below one for each of bFrame, 0..22. The filled
  // vectors also matter to the check: with them an aFrame of 15 is reported, while the splash
  // case, which leaves them empty, may count to 1500.
  rig.order.BallSurfaces.assign(15, nullptr);
  rig.order.BabeSurfaces.assign(23, nullptr);
}

TEST(BrokenInvariants, NoneInSoundStates) {
  Rig rig;
  StartState(rig);
  EXPECT_EQ(BrokenInvariants(rig.order), "");

  Korvel_Order& o = rig.order;
  // During the splash aFrame counts frames, before the ball's frames exist.
  Rig splash;
  // Only the start values, not StartState: the surface vectors must stay empty for this case.
  splash.SetStartValues();
  splash.order.aFrame = 1500;
  EXPECT_EQ(BrokenInvariants(splash.order), "");

  // Kicking: busy in tracking mode on a kick frame.
  o.updateMemory.BallStep = 5, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400;
  // Busy is accepted here because Fidget and Cycle keep their start values and bFrame is a kick
  // frame. The same flag with bFrame left at its start value, or with frame 14 on layer 3, is
  // reported in the table of the next test.
  o.ClickState[2] = kTrue, o.bFrame = 14;
  EXPECT_EQ(BrokenInvariants(o), "");
  // Reacting after a click, the badge in its dark phase, the ball one step past its tighter limit.
  o.Fidget = kFalse, o.Cycle = kFalse, o.ClickState = {kTrue, 0, kTrue}, o.bFrame = 21;
  o.LayerBadge = {kTrue, kTrue}, o.BadgeCount = {3, 15};
  // The furthest positions accepted: -5 - 12 = -17 at the left and 420 + 12 = 432 at the bottom,
  // which is the widest layer's limit plus the largest step. The check does not use the current
  // step and limit, here 2 and 365, since a layer change can leave the ball well beyond a tighter
  // limit. One pixel more, -18 or 433, is reported.
  o.aLeft = -17, o.aTop = 432;
  // Layer 3's pair while Korvel is still the start layer. That is sound, because a hotspot click
  // changes Korvel at once and the limits follow only in the next UpdateScene.
  o.updateMemory.BallStep = 2, o.updateMemory.RightLimit = 620, o.updateMemory.BottomLimit = 365;
  EXPECT_EQ(BrokenInvariants(o), "");
}

TEST(BrokenInvariants, NamesEachBrokenOne) {
  struct Row {
    const char* expected;  // a part of the line that must appear
    // Changes a sound start state in place, so a row sets only what it needs to break its rule.
    std::function<void(Korvel_Order&)> breakIt;
  };
  // Some rows set more than the broken value, to keep the rest sound. The BallStep rows add layer
  // 1's pair 570 and 400, and the BadgeCount rows for 4 and 16 switch the badge on, since any
  // count left over with the badge off breaks another rule. The direction rows rely on the start
  // heading, down and left: setting zUp gives two vertical directions, clearing zLeft gives no
  // horizontal one.
  const std::vector<Row> rows = {
      {"Korvel is outside 0..3: 4", [](Korvel_Order& o) { o.Korvel = 4; }},
      {"Korvel is outside 0..3: -1", [](Korvel_Order& o) { o.Korvel = -1; }},
      {"not exactly one of zUp, zDown", [](Korvel_Order& o) { o.zUp = kTrue; }},
      {"not exactly one of zLeft, zRight", [](Korvel_Order& o) { o.zLeft = kFalse; }},
      {"neither True nor False: zRight = 1", [](Korvel_Order& o) { o.zLeft = kFalse, o.zRight = 1; }},
      {"neither True nor False: Fidget = 1", [](Korvel_Order& o) { o.Fidget = 1; }},
      {"neither True nor False: RewindFlag(0) = 2", [](Korvel_Order& o) { o.updateMemory.RewindFlag[0] = 2; }},
      {"unused ClickState(1)", [](Korvel_Order& o) { o.ClickState[1] = kTrue; }},
      {"aFrame is outside 0..14: 15", [](Korvel_Order& o) { o.aFrame = 15; }},
      {"bFrame is outside 0..22: 23", [](Korvel_Order& o) { o.bFrame = 23; }},
      {"bFrame is outside 0..22: -1", [](Korvel_Order& o) { o.bFrame = -1; }},
      {"BallStep is neither 0, 2 nor 3..12: 13",
       [](Korvel_Order& o) { o.updateMemory.BallStep = 13, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400; }},
      {"BallStep is neither 0, 2 nor 3..12: 1",
       [](Korvel_Order& o) { o.updateMemory.BallStep = 1, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400; }},
      {"the limits are set while BallStep is still 0", [](Korvel_Order& o) { o.updateMemory.RightLimit = 570; }},
      {"not a layer's pair: 570 365",
       [](Korvel_Order& o) { o.updateMemory.BallStep = 4, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 365; }},
      {"aLeft is more than a step beyond its limits: -18", [](Korvel_Order& o) { o.aLeft = -18; }},
      {"aTop is more than a step beyond its limits: 433", [](Korvel_Order& o) { o.aTop = 433; }},
      {"BadgeCount(0) is above 3: 4", [](Korvel_Order& o) { o.LayerBadge[0] = kTrue, o.BadgeCount[0] = 4; }},
      {"BadgeCount(1) is above 15: 16", [](Korvel_Order& o) { o.LayerBadge[0] = kTrue, o.BadgeCount[1] = 16; }},
      {"the badge is off but its phase or counts", [](Korvel_Order& o) { o.LayerBadge[1] = kTrue; }},
      {"the badge is off but its phase or counts", [](Korvel_Order& o) { o.BadgeCount[1] = 3; }},
      {"the busy flag disagrees with the reaction sequence",
       [](Korvel_Order& o) { o.Fidget = kFalse, o.Cycle = kFalse, o.ClickState[2] = kFalse; }},
      {"the busy flag disagrees with the reaction sequence",
       [](Korvel_Order& o) { o.Fidget = kFalse, o.Cycle = kTrue, o.ClickState[2] = kTrue; }},
      {"busy outside a reaction, but not kicking", [](Korvel_Order& o) { o.ClickState[2] = kTrue; }},
      {"busy outside a reaction, but not kicking",
       [](Korvel_Order& o) { o.ClickState[2] = kTrue, o.bFrame = 14, o.Korvel = 3; }},
      {"Cycle is False outside the reaction sequence", [](Korvel_Order& o) { o.Cycle = kFalse; }},
      {"ClickState(0) is set while Fidget is True", [](Korvel_Order& o) { o.ClickState[0] = kTrue; }},
      {"VarySpeedA is negative", [](Korvel_Order& o) { o.VarySpeedA = -10; }},
  };
  for (const Row& row : rows) {
    // A new rig for each row, so that no broken value is carried into the next.
    Rig rig;
    StartState(rig);
    row.breakIt(rig.order);
    // Searched for rather than compared whole, because one change may break several rules and add
    // lines of its own. The full text is printed when the expected part is absent.
    EXPECT_NE(BrokenInvariants(rig.order).find(row.expected), std::string::npos)
        << "expected \"" << row.expected << "\" in:\n" << BrokenInvariants(rig.order);
  }
}

}  // namespace
