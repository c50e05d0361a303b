// The pure parts of the system: clipping rule, ball size rounding, layer badge, picture paths, font steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/param_name.h"
#include "display/sprite_paths.h"
#include "scene/clipping.h"
#include "scene/layer_badge.h"
#include "scene/overlay_texts.h"
#include "window/scene_state.h"

namespace {

using platform::RECT;

struct ClipCase {
  const char* what;
  Variant left, top, sourceWide, sourceHigh;
  Single ballSize;  // 0: unscaled, drawn at the source size
  RECT dst;
  RECT src;
};

class ClipSpriteTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipSpriteTest, GivesTheRectangles) {
  const ClipCase& c = GetParam();
  const Variant w = c.ballSize == 0 ? c.sourceWide : ScaledSide(c.ballSize, c.sourceWide);
  const Variant h = c.ballSize == 0 ? c.sourceHigh : ScaledSide(c.ballSize, c.sourceHigh);
  const SpriteRects rects = ClipSprite(c.left, c.top, c.sourceWide, c.sourceHigh, w, h);
  EXPECT_EQ(rects.dst, c.dst) << c.what;
  EXPECT_EQ(rects.src, c.src) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ClipSpriteTest,
    ::testing::Values(
        ClipCase{"fully inside", 200, 150, 100, 100, 0.55f, {200, 150, 255, 205}, {0, 0, 100, 100}},
        ClipCase{"left -3 at 0.35", -3, 100, 100, 100, 0.35f, {0, 100, 32, 135}, {3, 0, 100, 100}},
        ClipCase{"left -3 at 0.9", -3, 100, 100, 100, 0.9f, {0, 100, 87, 190}, {3, 0, 100, 100}},
        ClipCase{"left 600 at 0.35", 600, 100, 100, 100, 0.35f, {600, 100, 635, 135}, {0, 0, 100, 100}},
        ClipCase{"left 600 at 0.9", 600, 100, 100, 100, 0.9f, {600, 100, 640, 190}, {0, 0, 50, 100}},
        ClipCase{"top 420 at 0.9", 100, 420, 100, 100, 0.9f, {100, 420, 190, 480}, {0, 0, 100, 70}},
        ClipCase{"top -5 at 0.75", 100, -5, 100, 100, 0.75f, {100, 0, 175, 70}, {0, 5, 100, 100}},
        ClipCase{"right edge exactly 640", 570, 10, 100, 100, 0.7f, {570, 10, 640, 80}, {0, 0, 100, 100}},
        ClipCase{"bottom edge exactly 480", 10, 410, 100, 100, 0.7f, {10, 410, 80, 480}, {0, 0, 100, 100}},
        ClipCase{"first scene frame", 0, 0, 100, 100, 0.7f, {0, 0, 70, 70}, {0, 0, 100, 100}},
        // Further off than the bitmap is wide: the source left stops at W, the source is empty.
        ClipCase{"left -150 at 0.9", -150, 100, 100, 100, 0.9f, {0, 100, -60, 190}, {100, 0, 100, 100}},
        ClipCase{"top -120 at 0.35", 100, -120, 100, 100, 0.35f, {100, 0, 135, -85}, {0, 100, 100, 100}},
        ClipCase{"babe", 110, 140, 250, 340, 0, {110, 140, 360, 480}, {0, 0, 250, 340}},
        ClipCase{"sign", 0, 200, 160, 260, 0, {0, 200, 160, 460}, {0, 0, 160, 260}},
        ClipCase{"rocks", 474, 123, 166, 314, 0, {474, 123, 640, 437}, {0, 0, 166, 314}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return korvel_test::ParamName(info.param.what); });

TEST(ScaledSideTest, EveryBallSizeOfTheSystemGivesAHundredTimesIt) {
  // The layer presets and the kick sequence's sizes, 0.72 down to 0.35.
  std::vector<float> sizes{0.9f, 0.75f, 0.7f, 0.55f, 0.35f};
  for (int hundredths = 35; hundredths <= 72; ++hundredths) sizes.push_back(hundredths / 100.0f);
  for (float size : sizes) {
    EXPECT_EQ(ScaledSide(size, 100), std::lround(size * 100.0)) << size;
  }
}

TEST(RoundHalfEvenTest, RoundsToNearestAndTiesToEven) {
  struct Case {
    double value;
    std::int64_t rounded;
  };
  for (const Case& c : std::vector<Case>{{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                                         {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3},
                                         {69.99999, 70}, {0.0, 0}, {-7.0, -7}}) {
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  }
}

TEST(ScaledSideTest, ATieAfterTheSingleProductGoesToEven) {
  // 0.725 as a Single times 100 rounds to exactly 72.5 in single precision: a tie, hence 72.
  EXPECT_EQ(ScaledSide(0.725f, 100), 72);
  EXPECT_EQ(ScaledSide(0.5f, 5), 2);   // 2.5
  EXPECT_EQ(ScaledSide(0.5f, 7), 4);   // 3.5
}

// Runs the badge for `frames` frames; returns the 1-based frames that drew the text.
std::vector<int> RunBadge(std::array<Integer, 2>& badge, std::array<Byte, 2>& count, int frames) {
  std::vector<int> drawn;
  for (int frame = 1; frame <= frames; ++frame) {
    if (StepLayerBadge(badge, count)) drawn.push_back(frame);
  }
  return drawn;
}

// What a click or double click does to the badge: on, both counts 0, the phase left alone.
void StartBadgeAsAClickDoes(std::array<Integer, 2>& badge, std::array<Byte, 2>& count) {
  badge[0] = kTrue;
  count[0] = 0;
  count[1] = 0;
}

TEST(LayerBadgeTest, FromOffShowsSixteenLightPhasesAndIsOffAfter128Frames) {
  std::array<Integer, 2> badge{};
  std::array<Byte, 2> count{};
  StartBadgeAsAClickDoes(badge, count);
  std::vector<int> expected;
  for (int phase = 0; phase < 16; ++phase) {
    for (int i = 1; i <= 4; ++i) expected.push_back(phase * 8 + i);
  }
  EXPECT_EQ(RunBadge(badge, count, 127), expected);
  EXPECT_EQ(badge[0], kTrue) << "still on before frame 128";
  EXPECT_TRUE(RunBadge(badge, count, 1).empty());  // frame 128, the last dark one
  EXPECT_EQ(badge[0], 0);
  EXPECT_EQ(badge[1], 0);
  EXPECT_EQ(count[0], 0);
  EXPECT_EQ(count[1], 0);
  EXPECT_TRUE(RunBadge(badge, count, 50).empty()) << "off stays off";
  EXPECT_EQ(badge[0], 0);
}

TEST(LayerBadgeTest, ARestartRunsFromWhereThePhaseStands) {
  // A click restarts the counts but leaves the phase: in a dark phase the restarted course begins
  // with a dark phase (4 light frames fewer), in a light phase it runs the full 128 frames.
  struct Row {
    const char* when;
    int framesBefore;     // frames the first start ran before the restart
    Integer phaseBefore;  // LayerBadge(1) then: kTrue dark, 0 light
    int frames;           // frames from the restart until the badge is off
    int withText;         // of them, frames that drew the text
  };
  for (const Row& row : {Row{"in a dark phase", 6, kTrue, 124, 60},  // 4 light frames, then 2 dark ones
                         Row{"in a light phase", 10, 0, 128, 64}}) {  // in the second light phase
    SCOPED_TRACE(row.when);
    std::array<Integer, 2> badge{};
    std::array<Byte, 2> count{};
    StartBadgeAsAClickDoes(badge, count);
    RunBadge(badge, count, row.framesBefore);
    ASSERT_EQ(badge[1], row.phaseBefore);
    StartBadgeAsAClickDoes(badge, count);
    int frames = 0;
    int withText = 0;
    while (badge[0] == kTrue && frames < 1000) {
      ++frames;
      if (StepLayerBadge(badge, count)) ++withText;
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(withText, row.withText);
  }
}

TEST(LayerBadgeTest, ASecondStartWithoutResettingTheCountsChangesNothingInItsCourse) {
  // The end of a kick sets only LayerBadge(0): a running badge goes on as before.
  std::array<Integer, 2> badge{};
  std::array<Byte, 2> count{};
  StartBadgeAsAClickDoes(badge, count);
  std::vector<int> drawn = RunBadge(badge, count, 50);
  badge[0] = kTrue;
  for (int frame = 51; frame <= 200; ++frame) {
    if (StepLayerBadge(badge, count)) drawn.push_back(frame);
  }
  EXPECT_EQ(drawn.size(), 64u);
  EXPECT_EQ(drawn.back(), 124);
}

TEST(SpritePathsTest, JoinsWithASlashAndWritesFrameNumbersWithoutLeadingZeros) {
  EXPECT_EQ(FramePicturePath("/opt/korvel", "ball", 0), "/opt/korvel/ball0.bmp");
  EXPECT_EQ(FramePicturePath("/opt/korvel", "ball", 10), "/opt/korvel/ball10.bmp");
  EXPECT_EQ(FramePicturePath("/a b", "babe", 22), "/a b/babe22.bmp");
  EXPECT_EQ(PicturePath("/opt/korvel", "background.bmp"), "/opt/korvel/background.bmp");
}

TEST(OverlayTextsTest, FontStepsSetOnlyTheirOwnProperties) {
  const platform::TextFont marked{"Marker", 99.0f, true, true, true};
  struct Case {
    const char* what;
    void (*step)(platform::TextFont&);
    platform::TextFont expected;
  };
  for (const Case& c : std::vector<Case>{
           {"title", TitleFontStep, {"Impact", 20.0f, true, false, true}},
           {"credit line", CreditFontStep, {"Veranda", 10.0f, true, true, false}},
           {"splash closing line", SplashClosingFontStep, {"Arial", 10.0f, true, true, true}},
           {"help line", HelpFontStep, {"Arial", 8.0f, true, true, true}},
           {"badge", BadgeFontStep, {"Impact", 16.0f, true, true, false}},
       }) {
    platform::TextFont font = marked;
    c.step(font);
    EXPECT_EQ(font, c.expected) << c.what;
  }
}

}  // namespace
