// The hotspot's click and double click: their effects, their guards and the split double click.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "behaviour_fixture.h"
#include "behaviour/behaviour.h"
#include "scene/scene.h"

namespace {

using behaviour_test::SceneRig;
using behaviour_test::SpyRandom;

// Everything either handler may write, to tell "nothing changed" from a partial change.
auto HandlerState(const Korvel_Order& o) {
  return std::make_tuple(o.Korvel, o.PriorLayer, o.ChangeDirection, o.Fidget, o.LayerBadge[0], o.LayerBadge[1],
                         o.BadgeCount[0], o.BadgeCount[1], o.ClickState[0], o.ClickState[2], o.Cycle, o.bFrame);
}

class HotspotTest : public ::testing::Test {
 protected:
  HotspotTest() : rig(nullptr, &random) {
    rig.SetStartValues();
    o.ChangeDirection = kFalse;
    o.updateMemory.BallStep = 5, o.updateMemory.RightLimit = 570, o.updateMemory.BottomLimit = 400;
    o.aLeft = 300, o.aTop = 200;
    // A badge in its dark phase: a taken event restarts the counts and leaves the phase.
    o.LayerBadge = {kTrue, kTrue};
    o.BadgeCount = {2, 7};
  }
  void ExpectTakenEffects(const std::string& what) {
    EXPECT_EQ(o.ChangeDirection, kTrue) << what;
    EXPECT_EQ(o.Fidget, kFalse) << what;
    EXPECT_EQ(o.LayerBadge[0], kTrue) << what;
    EXPECT_EQ(o.LayerBadge[1], kTrue) << what;
    EXPECT_EQ(o.BadgeCount[0], 0) << what;
    EXPECT_EQ(o.BadgeCount[1], 0) << what;
  }
  void BabePass() {
    o.AdvanceA = kFalse;
    o.AdvanceB = kTrue;
    random.Queue({0.5f});
    UpdateScene(o);
  }
  SpyRandom random;
  SceneRig rig;
  Korvel_Order& o = rig.order;
};

TEST_F(HotspotTest, ASingleClickBringsTheBallOneLayerForward) {
  for (const auto& [before, after] : {std::pair<Integer, Integer>{0, 0}, {1, 0}, {2, 1}, {3, 2}}) {
    o.Korvel = before, o.Fidget = kTrue, o.ClickState = {0, 0, 0}, o.ChangeDirection = kFalse;
    o.Picture1_Click();
    const std::string what = "click at Korvel " + std::to_string(before);
    EXPECT_EQ(o.Korvel, after) << what;
    EXPECT_EQ(o.PriorLayer, before) << what;
    EXPECT_EQ(o.ClickState[0], kTrue) << what;
    ExpectTakenEffects(what);
  }
}

TEST_F(HotspotTest, ADoubleClickSendsTheBallOneLayerBack) {
  for (const auto& [before, afterClick, after] : {std::tuple<Integer, Integer, Integer>{0, 0, 1}, {1, 0, 2},
                                                 {2, 1, 3}, {3, 2, 3}}) {
    o.Korvel = before, o.Fidget = kTrue, o.ClickState = {0, 0, 0};
    o.Picture1_Click();
    EXPECT_EQ(o.Korvel, afterClick);
    o.Picture1_DblClick();
    const std::string what = "double click at Korvel " + std::to_string(before);
    EXPECT_EQ(o.Korvel, after) << what;
    EXPECT_EQ(o.PriorLayer, before) << what;
    ExpectTakenEffects(what);
  }
}

TEST_F(HotspotTest, TheFourTestsOfTheDoubleClickPart) {
  // The layer after the double-click part, for every Korvel (row) and PriorLayer (column) it finds.
  // At most one of its four tests takes effect, and none sets up a later one: a pair that no test
  // names keeps its layer.
  constexpr Integer kAfterDblClick[4][4] = {
      /* Korvel 0 */ {1, 2, 0, 0},
      /* Korvel 1 */ {1, 1, 3, 1},
      /* Korvel 2 */ {2, 2, 2, 3},
      /* Korvel 3 */ {3, 3, 3, 3},
  };
  for (Integer korvel = 0; korvel <= 3; ++korvel) {
    for (Integer prior = 0; prior <= 3; ++prior) {
      o.Korvel = korvel, o.PriorLayer = prior, o.ClickState = {0, 0, 0}, o.ChangeDirection = kFalse;
      o.Picture1_DblClick();
      const std::string what = "Korvel " + std::to_string(korvel) + ", PriorLayer " + std::to_string(prior);
      EXPECT_EQ(o.Korvel, kAfterDblClick[korvel][prior]) << what;
      EXPECT_EQ(o.PriorLayer, prior) << what;
      EXPECT_EQ(o.ClickState[0], kFalse) << what;  // a double click does not set it
      ExpectTakenEffects(what);
    }
  }
}

TEST_F(HotspotTest, WhatTheGuardsTakeByTheBabesState) {
  struct Row {
    const char* babe;
    Variant fidget;
    Boolean cycle;
    Integer clickState0, busy;
    bool clickTaken, dblClickTaken;
  };
  for (const Row& row : {Row{"tracking", kTrue, kTrue, kFalse, kFalse, true, true},
                         Row{"reaction pending after a click", kFalse, kTrue, kTrue, kFalse, true, true},
                         Row{"kicking", kTrue, kTrue, kFalse, kTrue, false, false},
                         Row{"reacting after a taken click", kFalse, kFalse, kTrue, kTrue, false, true},
                         Row{"reacting after a double click alone", kFalse, kFalse, kFalse, kTrue, false, false}}) {
    for (const bool dblClick : {false, true}) {
      o.Korvel = 2, o.PriorLayer = 3, o.Fidget = row.fidget, o.Cycle = row.cycle;
      o.ClickState = {row.clickState0, 0, row.busy};
      o.ChangeDirection = kFalse, o.LayerBadge = {kFalse, kFalse}, o.BadgeCount = {0, 0};
      const auto before = HandlerState(o);
      dblClick ? o.Picture1_DblClick() : o.Picture1_Click();
      const bool taken = dblClick ? row.dblClickTaken : row.clickTaken;
      const std::string what = std::string(dblClick ? "double click, " : "click, ") + row.babe;
      if (taken) {
        EXPECT_EQ(o.ChangeDirection, kTrue) << what;
        EXPECT_EQ(o.Korvel, dblClick ? 3 : 1) << what;
      } else {
        EXPECT_EQ(HandlerState(o), before) << what;
      }
    }
  }
}

TEST_F(HotspotTest, ADoubleClickDuringTheReactionThatAClickStarted) {
  for (const auto& [before, afterClick, after] : {std::tuple<Integer, Integer, Integer>{0, 0, 1}, {1, 0, 2},
                                                 {2, 1, 3}, {3, 2, 3}}) {
    SceneRig fresh(nullptr, &random);
    fresh.SetStartValues();
    Korvel_Order& f = fresh.order;
    f.aLeft = 300, f.aTop = 200, f.ChangeDirection = kFalse;
    f.Korvel = before;
    f.Picture1_Click();
    auto babePass = [&] {
      f.AdvanceA = kFalse;
      f.AdvanceB = kTrue;
      random.Queue({0.5f});
      UpdateScene(f);
    };
    babePass();
    babePass();  // reacting: frame 20
    ASSERT_EQ(f.ClickState[2], kTrue);
    ASSERT_EQ(f.Korvel, afterClick);
    const Integer frame = f.bFrame;

    // The click part of the double click is refused, the double-click part taken.
    f.Picture1_Click();
    EXPECT_EQ(f.Korvel, afterClick);
    EXPECT_EQ(f.ChangeDirection, kFalse);
    f.Picture1_DblClick();
    EXPECT_EQ(f.Korvel, after) << "from " << before;
    EXPECT_EQ(f.ChangeDirection, kTrue);
    EXPECT_EQ(f.bFrame, frame);  // the reaction goes on, it does not start again
    EXPECT_EQ(f.Cycle, kFalse);

    // Further double clicks in the same reaction leave the layer, but ask and restart the badge.
    babePass();
    f.BadgeCount = {3, 4};
    f.Picture1_DblClick();
    EXPECT_EQ(f.Korvel, after);
    EXPECT_EQ(f.ChangeDirection, kTrue);
    EXPECT_EQ(f.BadgeCount[1], 0);
    EXPECT_EQ(f.bFrame, 21);
  }
}

TEST_F(HotspotTest, FramesBetweenTheTwoPartsShowTheClickPartsLayer) {
  o.Korvel = 2;
  o.Picture1_Click();  // the click part
  BabePass();          // the reaction starts; the change of direction takes layer 1's preset
  EXPECT_EQ(o.Korvel, 1);
  EXPECT_EQ(o.BallSize, 0.75f);
  EXPECT_EQ(o.ClickState[2], kTrue);
  UpdateScene(o);
  o.Picture1_DblClick();  // the double-click part, passes later
  EXPECT_EQ(o.Korvel, 3);
  BabePass();
  EXPECT_EQ(o.BallSize, 0.35f);
  EXPECT_EQ(o.updateMemory.RightLimit, 620);
  EXPECT_EQ(o.bFrame, 20);  // one reaction only
}

TEST_F(HotspotTest, ADoubleClickWhoseClickPartTheKickRefused) {
  // After the kick: Korvel 3, not busy, ClickState(0) still 0.
  o.Korvel = 3, o.bFrame = 5, o.ClickState = {0, 0, 0};
  o.Picture1_DblClick();
  EXPECT_EQ(o.Korvel, 3);
  ExpectTakenEffects("double-click part after the kick");
  BabePass();
  ASSERT_EQ(o.bFrame, 19);
  // Everything that arrives during this reaction is refused.
  const auto before = HandlerState(o);
  o.Picture1_Click();
  o.Picture1_DblClick();
  EXPECT_EQ(HandlerState(o), before);
}

TEST_F(HotspotTest, ClicksReachTheHandlersThroughTheWindowAtTheRectangle) {
  rig.LoadScene();
  using Kind = platform::InputEvent::Kind;
  o.Korvel = 3;
  // Inside, at both corners, then just outside (right and bottom edges are exclusive).
  for (const auto& [x, y, taken] : {std::tuple<int, int, bool>{168, 352, true}, {248, 408, true},
                                   {249, 380, false}, {200, 409, false}, {167, 380, false}}) {
    o.ClickState = {0, 0, 0};
    o.Fidget = kTrue;
    const Integer before = o.Korvel;
    rig.headless.input.Push({Kind::ButtonDown, 0, x, y, 1});
    rig.headless.input.Push({Kind::ButtonUp, 0, x, y, 1});
    RenderFrame(o);
    EXPECT_EQ(o.Korvel, taken ? before - 1 : before) << x << ", " << y;
  }
}

}  // namespace
