// Frame composition on the headless back-end: the layer order in pixels, rectangles, texts, badge, flip.
#include <gtest/gtest.h>

#include "param_name.h"
#include "platform/input.h"
#include "system_fixture.h"
#include "scene/scene.h"

namespace {

using korvel_test::Rig;
using korvel_test::TempDir;
using platform::RECT;

// Each of the five blits of a scene frame is expected to carry this one value, the backdrop's
// included.
constexpr std::uint32_t kSpriteFlags = 0x1008000;

// Every test gets a picture directory and a rig of its own, so flips are counted from 1 in each
// and a run that ends in one test leaves nothing behind for the next.
class RenderFrameTest : public ::testing::Test {
 protected:
  // The pictures have to be on disk before PrepareScene, which loads them from the directory the
  // rig was given. That is why the rig is made here and not together with the members.
  void SetUp() override {
    korvel_test::WriteFixturePictures(dir.path());
    rig = std::make_unique<Rig>(dir.str());
    rig->PrepareScene();
  }
  // Draws one frame and returns the pixels it showed.
  platform::Image Render() {
    // The recorder has to know which frame to keep before that frame is flipped, so the number is
    // worked out ahead: with no flip so far it asks for frame 1.
    const std::int64_t flip = rig->recorder.flips + 1;
    rig->recorder.KeepShownFrame(flip);
    RenderFrame(rig->order);
    return rig->recorder.Shown(flip);
  }
  std::string Path(const std::string& name) const { return dir.str() + "/" + name; }

  // Members are destroyed in reverse order, so the rig, declared second, goes before the directory
  // that its pictures came from.
  TempDir dir;
  std::unique_ptr<Rig> rig;
};

// One row puts the ball somewhere on a given layer and names the colour that a single screen point
// must then have.
struct LayerCase {
  Integer korvel;
  Variant left, top;  // the ball's corner; drawn 70 x 70
  // The colour expected here need not be the ball's: in a row where the ball is hidden it is that
  // of the sprite in front.
  int x, y;           // a screen point the ball covers
  std::uint32_t colour;
  const char* what;
};

// RenderFrameTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BallLayerTest : public RenderFrameTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(BallLayerTest, TheRightSpriteWinsWhereTheyOverlap) {
  const LayerCase& c = GetParam();
  rig->order.Korvel = c.korvel;
  rig->order.aLeft = c.left;
  rig->order.aTop = c.top;
  const platform::Image shown = Render();
  // The mask drops the top byte of the pixel, so only the three colour bytes are compared.
  EXPECT_EQ(shown.At(c.x, c.y) & 0xFFFFFFu, c.colour) << "Korvel " << c.korvel << ": " << c.what;
}

using korvel_test::kBabeColour;
using korvel_test::kBackdropColour;
using korvel_test::kBallColour;
using korvel_test::kRocksColour;
using korvel_test::kSignColour;

// The ball at 100, 250 covers the sign alone (x 100-109), the babe's green columns over the sign
// (110-119), the babe over the sign (120-159) and the babe alone (160-169); at 450, 200 it covers
// the backdrop (450-473) and the rocks (474-519).
INSTANTIATE_TEST_SUITE_P(
    EachLayer, BallLayerTest,
    ::testing::Values(
        LayerCase{0, 100, 250, 105, 260, kBallColour, "over the sign"},
        LayerCase{0, 100, 250, 115, 260, kBallColour, "over the babe's keyed edge"},
        LayerCase{0, 100, 250, 140, 260, kBallColour, "over the babe"},
        LayerCase{0, 100, 250, 165, 260, kBallColour, "over the babe alone"},
        LayerCase{0, 450, 200, 500, 230, kBallColour, "over the rocks"},
        LayerCase{1, 100, 250, 105, 260, kBallColour, "over the sign"},
        LayerCase{1, 100, 250, 115, 260, kBallColour, "seen through the babe's green"},
        LayerCase{1, 100, 250, 140, 260, kBabeColour, "behind the babe"},
        LayerCase{1, 100, 250, 165, 260, kBabeColour, "behind the babe alone"},
        LayerCase{1, 450, 200, 500, 230, kBallColour, "over the rocks"},
        LayerCase{2, 100, 250, 105, 260, kSignColour, "behind the sign"},
        LayerCase{2, 100, 250, 115, 260, kSignColour, "behind the sign, through the babe's green"},
        LayerCase{2, 100, 250, 165, 260, kBabeColour, "behind the babe"},
        LayerCase{2, 450, 200, 460, 230, kBallColour, "over the backdrop"},
        LayerCase{2, 450, 200, 500, 230, kBallColour, "over the rocks"},
        LayerCase{3, 100, 250, 105, 260, kSignColour, "behind the sign"},
        LayerCase{3, 450, 200, 460, 230, kBallColour, "over the backdrop"},
        LayerCase{3, 450, 200, 500, 230, kRocksColour, "behind the rocks"},
        LayerCase{3, 450, 200, 530, 230, kRocksColour, "past the ball, the rocks"}),
    [](const ::testing::TestParamInfo<LayerCase>& info) {
      // GoogleTest needs unique names within a suite, and "over the sign" occurs for layer 0 as
      // well as layer 1, so the layer number goes in front: "behind the sign" on layer 2 becomes
      // Layer2_BehindTheSign.
      return "Layer" + std::to_string(info.param.korvel) + "_" + korvel_test::ParamName(info.param.what);
    });

// At 300, 100 the ball covers x 300-369 and y 100-169. The first five points lie outside it; the
// last, 330, 130, lies inside it and above the babe's top edge at 140, so nothing can hide the
// ball there.
TEST_F(RenderFrameTest, OutsideTheBallTheSceneIsTheFixedSprites) {
  rig->order.aLeft = 300;
  rig->order.aTop = 100;
  const platform::Image shown = Render();
  EXPECT_EQ(shown.At(600, 300) & 0xFFFFFFu, kRocksColour);
  EXPECT_EQ(shown.At(50, 300) & 0xFFFFFFu, kSignColour);
  EXPECT_EQ(shown.At(115, 300) & 0xFFFFFFu, kSignColour) << "the babe's green shows the sign";
  EXPECT_EQ(shown.At(300, 420) & 0xFFFFFFu, kBabeColour);
  EXPECT_EQ(shown.At(420, 300) & 0xFFFFFFu, kBackdropColour);
  EXPECT_EQ(shown.At(330, 130) & 0xFFFFFFu, kBallColour);
}

// The scene is left as PrepareScene made it, on layer 1, so the ball comes after the sign and
// before the babe.
TEST_F(RenderFrameTest, FirstSceneFrameBlitsInOrderWithItsRectangles) {
  RenderFrame(rig->order);
  // Frame() counts from 1, as the flips do, while the frames vector used further down counts from
  // 0.
  const korvel_test::FrameRecord& frame = rig->recorder.Frame(1);
  ASSERT_EQ(frame.blts.size(), 5u);
  struct Expected {
    std::string src;
    RECT dst, srcRect;
  };
  // The list is in drawing order, back to front. Unscaled sprites have a destination as large as
  // their source, such as the rocks with 474 + 166 = 640 and 123 + 314 = 437; only the ball
  // shrinks, from 100 to 70.
  const std::vector<Expected> expected{
      {Path("background.bmp"), {0, 0, 640, 480}, {0, 0, 640, 480}},
      {Path("rocks.bmp"), {474, 123, 640, 437}, {0, 0, 166, 314}},
      {Path("sign.bmp"), {0, 200, 160, 460}, {0, 0, 160, 260}},
      {Path("ball0.bmp"), {0, 0, 70, 70}, {0, 0, 100, 100}},
      {Path("babe0.bmp"), {110, 140, 360, 480}, {0, 0, 250, 340}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(frame.blts[i].src, expected[i].src) << i;
    EXPECT_EQ(frame.blts[i].dstRect, expected[i].dst) << i;
    EXPECT_EQ(frame.blts[i].srcRect, expected[i].srcRect) << i;
    EXPECT_EQ(frame.blts[i].flags, kSpriteFlags) << i;
  }
  // No badge; then the back buffer is cleared after the flip.
  EXPECT_EQ(frame.texts.size(), 3u);
  // One flip gives two records: the clear that follows the flip is already booked to the next
  // frame, so it is found in frames[1] and not in the frame just shown.
  ASSERT_EQ(rig->recorder.frames.size(), 2u);
  EXPECT_EQ(rig->recorder.frames[1].fills, (std::vector<RECT>{{0, 0, 640, 480}}));
}

// 14 and 22 are the last frames of the ball and the babe. On layer 0 the ball is drawn last, so
// the babe is blit 3 and the ball blit 4.
TEST_F(RenderFrameTest, TheBallUsesItsFrameAndTheBabeHers) {
  rig->order.aFrame = 14;
  rig->order.bFrame = 22;
  rig->order.Korvel = 0;
  RenderFrame(rig->order);
  const auto& blts = rig->recorder.Frame(1).blts;
  ASSERT_EQ(blts.size(), 5u);
  EXPECT_EQ(blts[3].src, Path("babe22.bmp"));
  EXPECT_EQ(blts[4].src, Path("ball14.bmp"));
}

TEST_F(RenderFrameTest, SceneTextsCarryTheFontOverAndTheBadgeShowsTheLayer) {
  rig->order.Korvel = 2;
  // The badge is on and in its light phase, so the very first frame draws it as a fourth text
  // after the three fixed ones.
  rig->order.LayerBadge = {kTrue, 0};
  RenderFrame(rig->order);
  const auto& texts = rig->recorder.Frame(1).texts;
  ASSERT_EQ(texts.size(), 4u);
  struct Expected {
    int x, y;
    std::string text;
    platform::TextFont font;
    std::uint32_t colour;
  };
  // The fonts depend on the order of the texts. The help step leaves Italic and Underline alone,
  // so its two false values come from the steps before it: Italic from the title, Underline from
  // the credit line.
  const std::vector<Expected> expected{
      {10, 5, "Welcome To The DirectDraw7 'Korvel' Demo Program", {"Impact", 20, true, false, true}, 0x0000FF},
      {100, 40, "A z-order demo of layered 2D sprites, rebuilt for Linux", {"Veranda", 10, true, false, false}, 0},
      {5, 465,
       " Clicking Or DoubleClicking Blue Bikini Bottoms Changes The Z_Order Of The BeachBall.  Press 'SpaceBar' To Exit.",
       {"Arial", 8, true, false, false}, 0xFFFF00},
      {500, 435, "Korvel = 2", {"Impact", 16, true, false, false}, 0xFFFFFF},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(texts[i].x, expected[i].x) << i;
    EXPECT_EQ(texts[i].y, expected[i].y) << i;
    EXPECT_EQ(texts[i].text, expected[i].text) << i;
    EXPECT_EQ(texts[i].font, expected[i].font) << i;
    EXPECT_EQ(texts[i].colour, expected[i].colour) << i;
  }
  // The next frame's title starts from the badge's font: only its own step's properties change.
  RenderFrame(rig->order);
  // The badge left Impact at 16 without underline, so the title step has to set both the size of
  // 20 and the underline again in each frame.
  EXPECT_EQ(rig->recorder.Frame(2).texts[0].font, (platform::TextFont{"Impact", 20, true, false, true}));
}

TEST_F(RenderFrameTest, TheBadgeBlinksInFramesOfFour) {
  rig->order.LayerBadge = {kTrue, 0};
  std::vector<int> withBadge;
  // The badge's course takes 128 frames; the two beyond it show that it does not start again by
  // itself.
  for (int frame = 1; frame <= 130; ++frame) {
    RenderFrame(rig->order);
    // A frame has three texts without the badge and four with it, so the count alone tells whether
    // it was drawn.
    if (rig->recorder.Frame(frame).texts.size() == 4) withBadge.push_back(frame);
  }
  std::vector<int> expected;
  // Sixteen phases of eight frames, the first four of each with text: phase 0 gives frames 1 to 4,
  // phase 15 gives 121 to 124.
  for (int phase = 0; phase < 16; ++phase) {
    for (int i = 1; i <= 4; ++i) expected.push_back(phase * 8 + i);
  }
  EXPECT_EQ(withBadge, expected);
  EXPECT_EQ(rig->order.LayerBadge[0], 0);
}

// Both keys wait in the queue before the frame starts, and the first call has to return normally
// for the test to go on.
TEST_F(RenderFrameTest, InputIsHandledAfterTheFlipAndTheClear) {
  rig->headless.input.PushKey(27);
  rig->headless.input.PushKey(13);
  RenderFrame(rig->order);  // Escape and Enter do nothing
  rig->headless.input.PushKey(32);
  EXPECT_EQ(platform::RunToExit([&] { RenderFrame(rig->order); }), 0);
  // The frame that handles the space bar has already been flipped, so it counts as the second.
  EXPECT_EQ(rig->recorder.flips, 2);
  EXPECT_EQ(rig->recorder.frames.back().fills.size(), 1u) << "the clear after the flip comes before the key";
  EXPECT_TRUE(rig->errors.str().empty());
}

// The ball has frames 0 to 14, so 15 is the first index past the end.
TEST_F(RenderFrameTest, AFrameIndexWithoutASurfaceEndsTheRunWithALine) {
  rig->order.aFrame = 15;
  EXPECT_EQ(platform::RunToExit([&] { RenderFrame(rig->order); }), 1);
  EXPECT_EQ(rig->recorder.flips, 0) << "the rest of the frame is not drawn";
  EXPECT_EQ(rig->errors.str(), "korvel: RenderFrame: ball frame 15 has no surface (frames 0 to 14)\n");
  // Ending the run also released the pictures, which leaves the array with a single entry instead
  // of its fifteen.
  EXPECT_EQ(rig->order.BallSurfaces.size(), 1u);
}

TEST_F(RenderFrameTest, AFailingFlipEndsTheRunWithThePlatformsLine) {
  // A back buffer is no flipping surface: its Flip raises, as one on a lost display would.
  rig->order.PrimarySurface = rig->order.BackBuffer;
  EXPECT_EQ(platform::RunToExit([&] { RenderFrame(rig->order); }), 1);
  EXPECT_EQ(rig->recorder.flips, 0);
  // No flip was counted, so the record is still that of frame 1, and a clear made after the
  // failure would show up in it.
  EXPECT_TRUE(rig->recorder.Frame(1).fills.empty()) << "nothing after the failing step runs";
  const std::string line = rig->errors.str();
  // rfind with position 0 can match only at the start of the string, so this tests for a prefix.
  EXPECT_EQ(line.rfind("korvel: Flip", 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  // Both members referred to the same surface here, and the release has to empty the two of them.
  EXPECT_FALSE(rig->order.PrimarySurface || rig->order.BackBuffer);
}

TEST(RenderFrameRealPicturesTest, TheFirstFrameOfTheRealPicturesShowsTheBallAtTheTopLeft) {
  const std::string bin = KORVEL_BIN_DIR;
  // The pictures are generated by the build; without them the test is skipped and does not count
  // as failed.
  if (!std::filesystem::exists(bin + "/background.bmp")) {
    GTEST_SKIP() << "the generated pictures are not in " << bin;
  }
  Rig rig(bin);
  rig.PrepareScene();
  rig.recorder.KeepShownFrame(1);
  RenderFrame(rig.order);
  const platform::Image& shown = rig.recorder.Shown(1);
  // Below the title, inside the ball: one of the ball frame's own pixels around the sampled one.
  const std::uint32_t shownPixel = shown.At(35, 55) & 0xFFFFFFu;
  const platform::Image& ball = rig.order.BallSurfaces[0]->Pixels();
  bool fromTheBall = false;
  // At scale 0.7 the screen point 35, 55 comes from about 50, 78.6 in the 100 x 100 frame. The
  // small window around it keeps the test independent of how the scaling rounds.
  for (int y = 77; y <= 80; ++y) {
    for (int x = 49; x <= 51; ++x) fromTheBall |= (ball.At(x, y) & 0xFFFFFFu) == shownPixel;
  }
  EXPECT_TRUE(fromTheBall) << std::hex << shownPixel;
  EXPECT_TRUE(rig.errors.str().empty()) << rig.errors.str();
}

}  // namespace
