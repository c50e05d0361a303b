// How the replay's observer recognises the ball, the splash, the badge and the phase of a frame.
#include <gtest/gtest.h>

#include "replay/replay_observer.h"

namespace {

TEST(ReplayObserver, RecognisesLabelsAndTexts) {
  for (const char* label : {"/x/bin/ball0.bmp", "/x/bin/ball14.bmp", "ball7.bmp"}) {
    EXPECT_TRUE(replay::IsBallLabel(label)) << label;
  }
  for (const char* label : {"/x/bin/ball.bmp", "/x/bin/babe3.bmp", "/x/ball3.bmp/background.bmp",
                            "/x/bin/ball3.png", "/x/bin/ballx.bmp", "/x/football3.bmp", "backbuffer"}) {
    EXPECT_FALSE(replay::IsBallLabel(label)) << label;
  }
  EXPECT_TRUE(replay::IsSplashLabel("/x/bin/splash.bmp"));
  EXPECT_FALSE(replay::IsSplashLabel("/x/bin/background.bmp"));

  for (const char* text : {"Korvel = 0", "Korvel = 3"}) EXPECT_TRUE(replay::IsBadgeText(text)) << text;
  // The splash's legend lines name the layers too, but are not the badge.
  for (const char* text : {"Korvel 0 = Front Of All", "Korvel = ", "Korvel = 1 ", "The Variable 'Korvel'"}) {
    EXPECT_FALSE(replay::IsBadgeText(text)) << text;
  }
}

TEST(ReplayObserver, PhaseOfAFrame) {
  using replay::FramePhase;
  constexpr std::int64_t T = -1, F = 0;
  EXPECT_EQ(replay::PhaseOf(true, F, T), FramePhase::Splash);
  EXPECT_EQ(replay::PhaseOf(true, T, T), FramePhase::Splash);
  EXPECT_EQ(replay::PhaseOf(false, T, T), FramePhase::Hold);   // kicking
  EXPECT_EQ(replay::PhaseOf(false, T, F), FramePhase::Scene);  // reacting to a click
  EXPECT_EQ(replay::PhaseOf(false, F, T), FramePhase::Scene);  // tracking
  EXPECT_EQ(replay::PhaseOf(false, F, F), FramePhase::Scene);  // reaction pending
}

}  // namespace
