// The shell on the headless back-end: the display take-over and its failures, start values, the
// splash, the release order, the exit statuses and whole runs.
#include <gtest/gtest.h>

#include "param_name.h"
#include "platform/input.h"
#include "system_fixture.h"
#include "shell/main_loop.h"

namespace {

using korvel_test::Rig;
using korvel_test::TempDir;
using platform::DisplayStep;

// The fixture makes only the pictures. Each test builds its own Rig, so that it can first remove a
// picture, or script failures and input before the run starts.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { korvel_test::WriteFixturePictures(dir.path()); }
  std::string Path(const std::string& name) const { return dir.str() + "/" + name; }
  // The display calls made after the first call that starts with `prefix`.
  static std::vector<std::string> CallsAfter(const std::vector<std::string>& calls, const std::string& prefix) {
    // The call that matches is left out of the result, which is empty when it was the last one
    // made.
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind(prefix, 0) == 0) return {calls.begin() + static_cast<long>(i) + 1, calls.end()};
    }
    // Without this an absent call would look the same as a call with nothing after it, and a row
    // that expects an empty list would pass.
    ADD_FAILURE() << "no call " << prefix;
    return {};
  }

  TempDir dir;
};

// One row for each step of the display take-over that can fail, with what has to be given back
// from there.
struct FailureCase {
  DisplayStep step;
  // This is matched as a prefix of the recorded call and also gives the test its name:
  // "SetExclusive(1)" becomes SetExclusive1.
  const char* failingCall;
  std::vector<std::string> callsAfter;  // what RestoreWindowsGUI then does to the display
  // Only surfaces that exist can be released, so this stays empty until the primary surface has
  // been created.
  std::vector<std::string> releases;
};

class InitializeDirectXFailureTest : public ShellTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InitializeDirectXFailureTest, GivesBackWhatWasTakenAndEndsWithStatusOne) {
  const FailureCase& c = GetParam();
  Rig rig(dir.str());
  // The failure is set up before the take-over begins, so the steps before it succeed and the
  // chosen one ends the run.
  rig.headless.display.FailAt(c.step);
  EXPECT_EQ(platform::RunToExit([&] { InitializeDirectX(rig.order); }), 1);

  // After a failed Connect there is no display to give back. From SetExclusive on, mode and
  // exclusive access are both restored, even when the failing step is SetExclusive itself.
  EXPECT_EQ(CallsAfter(rig.headless.display.Calls(), c.failingCall), c.callsAfter);
  EXPECT_EQ(rig.recorder.releases, c.releases);
  EXPECT_EQ(rig.recorder.flips, 0);
  const std::string line = rig.errors.str();
  EXPECT_EQ(line.rfind("korvel: ", 0), 0u) << line;
  // Exactly one line break: a failed start writes one line, and the restoring that follows adds
  // none.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  // No initial value was set.
  EXPECT_EQ(rig.order.Korvel, 0);
  // The start values are set only after the take-over, so a failure in it leaves the members as
  // they were constructed.
  EXPECT_EQ(rig.order.zDown, 0);
  EXPECT_EQ(rig.order.VarySpeedA, 0);
  // The font object is absent too, as no text has been drawn yet.
  EXPECT_FALSE(rig.order.TextFont.has_value());
}

// The rows follow the order in which the steps are made, so the list of things to undo can only
// grow from row to row.
INSTANTIATE_TEST_SUITE_P(
    EachStep, InitializeDirectXFailureTest,
    ::testing::Values(
        FailureCase{DisplayStep::Connect, "Connect", {}, {}},
        FailureCase{DisplayStep::SetExclusive, "SetExclusive(1)", {"RestoreMode", "SetExclusive(0)"}, {}},
        FailureCase{DisplayStep::SetMode, "SetMode", {"RestoreMode", "SetExclusive(0)"}, {}},
        FailureCase{DisplayStep::CreatePrimary, "CreatePrimary", {"RestoreMode", "SetExclusive(0)"}, {}},
        FailureCase{DisplayStep::AttachBackBuffer, "AttachBackBuffer", {"RestoreMode", "SetExclusive(0)"},
                    {"primary"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return korvel_test::ParamName(info.param.failingCall); });

TEST_F(ShellTest, InitializeDirectXLeavesTheStartValuesAfterTheSplash) {
  Rig rig(dir.str());
  InitializeDirectX(rig.order);
  const Korvel_Order& o = rig.order;
  // All of these flips belong to the splash; the scene has not drawn a frame when
  // InitializeDirectX returns.
  EXPECT_EQ(rig.recorder.flips, 2000);
  // Comparing the directions as one vector shows them all in a failure message, and the start is
  // down and to the left.
  EXPECT_EQ((std::vector<Variant>{o.zUp, o.zDown, o.zRight, o.zLeft, o.ChangeDirection}),
            (std::vector<Variant>{kFalse, kTrue, kFalse, kTrue, kTrue}));
  EXPECT_EQ(o.Korvel, 1);
  EXPECT_EQ(o.VarySpeedA, 50);
  EXPECT_EQ(o.VarySpeedB, 50);
  EXPECT_EQ(o.BallSize, 0.7f);
  EXPECT_EQ(o.Fidget, kTrue);
  EXPECT_EQ(o.Cycle, kTrue);
  // The badge starts switched off, so the first scene frame has no fourth text.
  EXPECT_EQ(o.LayerBadge, (std::array<Integer, 2>{0, 0}));
  EXPECT_EQ(o.ClickState, (std::array<Integer, 3>{0, 0, 0}));
  EXPECT_EQ(o.SpinState, (std::array<Integer, 2>{0, 0}));
  EXPECT_EQ(o.PrimaryDesc.flags, 33u);
  EXPECT_EQ(o.PrimaryDesc.caps.caps, 536u);
  EXPECT_EQ(o.PrimaryDesc.backBufferCount, 1u);
  EXPECT_EQ(o.PrimaryDesc.width, 0u);
  EXPECT_TRUE(o.PrimarySurface && o.BackBuffer);
  // The splash's end: its picture released, its counter back to 0, its record left in place.
  EXPECT_FALSE(o.BackdropSurface);
  EXPECT_EQ(rig.recorder.releases, (std::vector<std::string>{Path("splash.bmp")}));
  EXPECT_EQ(o.aFrame, 0);
  // The splash's rectangle as corner and size: left 170 and width 300, top 80 and height 340,
  // which is the destination 170, 80, 470, 420 of its blit.
  EXPECT_EQ((std::vector<Variant>{o.eTop, o.eLeft, o.eWide, o.eHigh}), (std::vector<Variant>{80, 170, 300, 340}));
  EXPECT_EQ(o.LoopUntilWeDrop, 0);
  ASSERT_TRUE(o.TextFont.has_value());
  // This is the font of the splash's closing line. The scene's first text starts from it, which is
  // how Bold reaches the scene.
  EXPECT_EQ(*o.TextFont, (platform::TextFont{"Arial", 10, true, false, false}));
  EXPECT_EQ(rig.headless.display.Calls().front(), "Connect");
  EXPECT_TRUE(rig.errors.str().empty());
}

TEST_F(ShellTest, TheSplashDrawsItsPictureAndElevenTextsInEachOf2000Frames) {
  Rig rig(dir.str());
  // The pixels of a frame are kept only on request, and the request has to come before the flip;
  // the records of blits and texts need none.
  rig.recorder.KeepShownFrame(1);
  rig.recorder.KeepShownFrame(2);
  InitializeDirectX(rig.order);
  ASSERT_EQ(rig.recorder.flips, 2000);

  struct Expected {
    int x, y;
    std::string text;
    std::uint32_t colour;
  };
  const std::string credit = "A z-order demo of layered 2D sprites, rebuilt for Linux";
  const std::vector<Expected> expected{
      {10, 5, "Now Loading The DirectDraw7 'Korvel-Order' Tutorial", 0x0000FF},
      {70, 40, credit, 0xFFFF00},
      {10, 200, "The Variable 'Korvel'", 0x0000FF},
      {10, 220, "Controls The Layering", 0x0000FF},
      {10, 240, "Of The 2D Graphics", 0x0000FF},
      {10, 260, "At Our Bikini Beach.", 0x0000FF},
      {500, 200, "Korvel 0 = Front Of All", 0x0000FF},
      {500, 220, "Korvel 1 = Behind Babe", 0x0000FF},
      {500, 240, "Korvel 2 = Behind Sign", 0x0000FF},
      {500, 260, "Korvel 3 = Behind Rocks", 0x0000FF},
      {55, 450, "Adventures In Layered 2D Graphics, Animation, Transparencies, And Depth Perception.", 0xFFFF00},
  };
  const platform::TextFont title{"Impact", 20, true, false, true};
  const platform::TextFont veranda{"Veranda", 10, true, false, false};
  const platform::TextFont closing{"Arial", 10, true, false, false};
  // The first two frames, one in the middle and the last stand for the whole run.
  for (std::int64_t flip : {1, 2, 1000, 2000}) {
    const korvel_test::FrameRecord& frame = rig.recorder.Frame(flip);
    ASSERT_EQ(frame.blts.size(), 1u) << flip;
    EXPECT_EQ(frame.blts[0].src, Path("splash.bmp"));
    EXPECT_EQ(frame.blts[0].dstRect, (platform::RECT{170, 80, 470, 420}));
    EXPECT_EQ(frame.blts[0].srcRect, (platform::RECT{0, 0, 300, 340}));
    EXPECT_EQ(frame.blts[0].flags, 0x1008000u);
    // The loop below indexes both lists, so a differing count has to stop the test here.
    ASSERT_EQ(frame.texts.size(), expected.size()) << flip;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(frame.texts[i].x, expected[i].x) << flip << " " << i;
      EXPECT_EQ(frame.texts[i].y, expected[i].y) << flip << " " << i;
      EXPECT_EQ(frame.texts[i].text, expected[i].text) << flip << " " << i;
      EXPECT_EQ(frame.texts[i].colour, expected[i].colour) << flip << " " << i;
      // Text 0 is the title and text 10 the closing line; the nine between them share one font.
      platform::TextFont want = i == 0 ? title : i == 10 ? closing : veranda;
      // In later frames the title finds the closing line's bold font from the frame before, so
      // only flip 1 differs.
      if (flip == 1 && i == 0) want.Bold = false;  // the new font object's Bold, before any step set it
      EXPECT_EQ(frame.texts[i].font, want) << flip << " " << i;
    }
  }
  // The back buffer is cleared after each flip, not before the first frame.
  EXPECT_TRUE(rig.recorder.Frame(1).fills.empty());
  // The clear made after flip 1 is booked to the record of frame 2.
  EXPECT_EQ(rig.recorder.Frame(2).fills.size(), 1u);
  // From the second frame on, the splash's green square shows the cleared black.
  EXPECT_EQ(rig.recorder.Shown(2).At(170 + 150, 80 + 150) & 0xFFFFFFu, 0u);
  // The picture's corner is at 170, 80, so this is its own point 50, 150, outside the green
  // square, while the point before it, 150, 150, lies inside.
  EXPECT_EQ(rig.recorder.Shown(2).At(170 + 50, 80 + 150) & 0xFFFFFFu, korvel_test::kSplashColour);
}

TEST_F(ShellTest, RestoreWindowsGUIReleasesInOrderThenGivesBackTheDisplay) {
  Rig rig(dir.str());
  rig.PrepareScene();
  // The calls of the take-over are already in the list; remembering its length lets the test
  // compare only what the release adds.
  const std::size_t callsBefore = rig.headless.display.Calls().size();
  EXPECT_EQ(platform::RunToExit([&] { rig.order.RestoreWindowsGUI(0); }), 0);

  std::vector<std::string> expected;
  // The scene's file names are expected in release order; the two display surfaces follow after
  // all pictures.
  for (const std::string& name : korvel_test::SceneFileNames()) expected.push_back(Path(name));
  expected.push_back("primary");
  expected.push_back("backbuffer");
  EXPECT_EQ(rig.recorder.releases, expected);
  const auto& calls = rig.headless.display.Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(callsBefore), calls.end()),
            (std::vector<std::string>{"RestoreMode", "SetExclusive(0)"}));
  const Korvel_Order& o = rig.order;
  // Releasing leaves each frame array with one empty entry, so code that runs later must not index
  // it by the old frame numbers.
  ASSERT_EQ(o.BallSurfaces.size(), 1u);
  EXPECT_FALSE(o.BallSurfaces[0]);
  ASSERT_EQ(o.BabeSurfaces.size(), 1u);
  EXPECT_FALSE(o.BabeSurfaces[0]);
  // The expression is true as soon as one of the surfaces is still held.
  EXPECT_FALSE(o.SignSurface || o.RocksSurface || o.BackdropSurface || o.PrimarySurface || o.BackBuffer);
  // The main loop's flag is cleared as well, so that the loop does not go on after the release.
  EXPECT_EQ(o.LoopUntilWeDrop, kFalse);
  EXPECT_TRUE(rig.errors.str().empty());
}

// One row for each display step that can fail while the display is being given back.
struct RestoreFailureCase {
  DisplayStep step;
  // The status the run was to end with: 0 for a normal end, 1 when an earlier failure is already
  // being handled.
  int exitStatus;
  std::vector<std::string> callsAfterTakeOver;
  bool writesLine;
};

class RestoreFailureTest : public ShellTest, public ::testing::WithParamInterface<RestoreFailureCase> {};

TEST_P(RestoreFailureTest, AFailingDisplayStepSkipsTheRestAndEndsWithStatusOne) {
  const RestoreFailureCase& c = GetParam();
  Rig rig(dir.str());
  rig.TakeDisplay();
  const std::size_t callsBefore = rig.headless.display.Calls().size();
  // Set only after TakeDisplay, so that the take-over itself succeeds and just the restoring
  // fails.
  rig.headless.display.FailAt(c.step);
  // The status becomes 1 whatever was asked for, so a normal exit turns into a failed one when the
  // display cannot be given back.
  EXPECT_EQ(platform::RunToExit([&] { rig.order.RestoreWindowsGUI(c.exitStatus); }), 1);
  const auto& calls = rig.headless.display.Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(callsBefore), calls.end()),
            c.callsAfterTakeOver);
  const std::string line = rig.errors.str();
  if (c.writesLine) {
    EXPECT_EQ(line.rfind("korvel: ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  } else {
    EXPECT_TRUE(line.empty()) << "a failed run has already written its one line: " << line;
  }
  // The surfaces are released before the display steps, so a failure in those steps does not keep
  // them from being released.
  EXPECT_EQ(rig.recorder.releases, (std::vector<std::string>{"primary", "backbuffer"}));
}

// RestoreMode occurs twice, once for each exit status. There is no name function here, so
// GoogleTest numbers the rows and the repeated step causes no clash.
INSTANTIATE_TEST_SUITE_P(
    EachStep, RestoreFailureTest,
    ::testing::Values(RestoreFailureCase{DisplayStep::RestoreMode, 0, {"RestoreMode"}, true},
                      RestoreFailureCase{DisplayStep::SetNormal, 0, {"RestoreMode", "SetExclusive(0)"}, true},
                      RestoreFailureCase{DisplayStep::RestoreMode, 1, {"RestoreMode"}, false}));

TEST_F(ShellTest, OnlyTheSpaceBarEndsTheRunAndACloseRequestEndsItTheSameWay) {
  Rig rig(dir.str());
  rig.TakeDisplay();
  // 31 and 33 are the neighbours of the space bar's 32, -32 differs from it in sign, and 288 is
  // 256 + 32, which would pass if only the low byte were compared.
  for (int code : {27, 13, 0, 31, 33, 65, 97, -32, 288}) {
    // RunToExit gives -1 when the call returns without ending the run.
    EXPECT_EQ(platform::RunToExit([&] { rig.order.KeyPress(static_cast<Integer>(code)); }), -1) << code;
  }
  EXPECT_TRUE(rig.recorder.releases.empty());
  EXPECT_EQ(platform::RunToExit([&] { rig.order.KeyPress(32); }), 0);
  EXPECT_EQ(rig.recorder.releases, (std::vector<std::string>{"primary", "backbuffer"}));

  // The first rig has given back its display, so the close request needs a fresh one.
  Rig closing(dir.str());
  closing.TakeDisplay();
  EXPECT_EQ(platform::RunToExit([&] { closing.order.CloseRequest(); }), 0);
  EXPECT_EQ(closing.recorder.releases, (std::vector<std::string>{"primary", "backbuffer"}));
  EXPECT_TRUE(rig.errors.str().empty() && closing.errors.str().empty());
}

// The handlers are in place as soon as the rig is built, before any display is taken.
TEST_F(ShellTest, TheWindowIsWiredToTheHandlers) {
  Rig rig(dir.str());
  const platform::Window& window = rig.headless.window;
  EXPECT_EQ(window.hotspot.rect, (platform::RECT{168, 352, 249, 409}));
  EXPECT_TRUE(window.KeyPress && window.CloseRequest && window.hotspot.Click && window.hotspot.DblClick);
}

// Whole runs through the Load handler.

TEST_F(ShellTest, ASpaceDuringTheSplashIsHandledRightAfterTheFirstSceneFrame) {
  Rig rig(dir.str());
  // The key arrives at the fifth splash flip, but the splash does not act on keys, so it waits
  // until the first scene frame processes input.
  rig.headless.display.ScheduleInput(5, platform::InputEvent{platform::InputEvent::Kind::Key, 32});
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 0);
  // 2000 splash frames and one scene frame.
  EXPECT_EQ(rig.recorder.flips, 2001);
  // The first scene frame: ball frame 0 at 0, 0 scaled 0.7, between the sign and the babe, no badge.
  const korvel_test::FrameRecord& first = rig.recorder.Frame(2001);
  ASSERT_EQ(first.blts.size(), 5u);
  EXPECT_EQ(first.blts[3].src, Path("ball0.bmp"));
  EXPECT_EQ(first.blts[3].dstRect, (platform::RECT{0, 0, 70, 70}));
  EXPECT_EQ(first.blts[3].srcRect, (platform::RECT{0, 0, 100, 100}));
  EXPECT_EQ(first.blts[2].src, Path("sign.bmp"));
  EXPECT_EQ(first.blts[4].src, Path("babe0.bmp"));
  EXPECT_EQ(first.texts.size(), 3u);
  // Every text of the scene is bold, carried over from the splash; only the title is underlined.
  for (const korvel_test::TextRecord& text : first.texts) {
    EXPECT_TRUE(text.font.Bold) << text.text;
    EXPECT_FALSE(text.font.Italic) << text.text;
    // Only the title is drawn at y = 5, so the comparison expects an underline for it and none for
    // the others.
    EXPECT_EQ(text.font.Underline, text.y == 5) << text.text;
  }
  EXPECT_TRUE(rig.errors.str().empty());
}

TEST_F(ShellTest, ACloseRequestDuringTheSplashEndsTheRunPromptlyWithStatusZero) {
  Rig rig(dir.str());
  // Unlike a key, a close request is acted on during the splash.
  rig.headless.display.ScheduleInput(10, platform::InputEvent{platform::InputEvent::Kind::Close});
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 0);
  EXPECT_EQ(rig.recorder.flips, 10) << "the flip that brought the request ends the run";
  // The scene's pictures are loaded after the splash, so only the splash's own picture and the
  // display surfaces are there to release.
  EXPECT_EQ(rig.recorder.releases,
            (std::vector<std::string>{Path("splash.bmp"), "primary", "backbuffer"}));
  EXPECT_TRUE(rig.errors.str().empty());
}

TEST_F(ShellTest, AMissingSplashEndsTheRunBeforeItsFirstFrame) {
  // The file has to go before the run tries to load it; the rest of the fixture's pictures stay.
  std::filesystem::remove(dir.path() / "splash.bmp");
  Rig rig(dir.str());
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 1);
  EXPECT_EQ(rig.recorder.flips, 0);
  const std::string line = rig.errors.str();
  EXPECT_EQ(line.rfind("korvel: ", 0), 0u) << line;
  EXPECT_NE(line.find(Path("splash.bmp")), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  // The display had been taken by then, so its surfaces are released, but no picture had been
  // loaded.
  EXPECT_EQ(rig.recorder.releases, (std::vector<std::string>{"primary", "backbuffer"}));
  EXPECT_EQ(CallsAfter(rig.headless.display.Calls(), "AttachBackBuffer"),
            (std::vector<std::string>{"RestoreMode", "SetExclusive(0)"}));
}

TEST_F(ShellTest, AMissingSeventhBallFrameEndsTheRunAfterTheSplashWithSevenFramesLoaded) {
  // Frames 0 to 6 load, and the eighth file, ball7.bmp, is the first one missing.
  std::filesystem::remove(dir.path() / "ball7.bmp");
  Rig rig(dir.str());
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 1);
  // The splash runs to its end, because the scene's pictures are not loaded until after it.
  EXPECT_EQ(rig.recorder.flips, 2000);
  std::vector<std::string> expected{Path("splash.bmp")};
  // The splash picture went at the end of the splash. The seven ball frames follow in order, and
  // no picture that would have been loaded later appears.
  for (int i = 0; i <= 6; ++i) expected.push_back(Path("ball" + std::to_string(i) + ".bmp"));
  expected.push_back("primary");
  expected.push_back("backbuffer");
  EXPECT_EQ(rig.recorder.releases, expected);
  const std::string line = rig.errors.str();
  EXPECT_NE(line.find(Path("ball7.bmp")), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
}

TEST_F(ShellTest, TheMainLoopRunsUntilTheSpaceBar) {
  Rig rig(dir.str());
  // Input scripted at a flip is handled in that frame's message processing: other keys at the first
  // scene frame do nothing, the space bar at the fifth ends the run there.
  for (int code : {27, 13, 65}) {
    // Three keys at the same flip: each has to be taken from the queue without ending the run.
    rig.headless.display.ScheduleInput(2001, platform::InputEvent{platform::InputEvent::Kind::Key, code});
  }
  rig.headless.display.ScheduleInput(2005, platform::InputEvent{platform::InputEvent::Kind::Key, 32});
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 0);
  // The run ends in the frame that brought the space bar, the fifth after the 2000 of the splash.
  EXPECT_EQ(rig.recorder.flips, 2005);
  EXPECT_EQ(rig.order.LoopUntilWeDrop, kFalse);
  // From the first pass on, the ball has its layer's preset scale, 0.75 for layer 1.
  EXPECT_EQ(rig.recorder.Frame(2002).blts[3].dstRect.right - rig.recorder.Frame(2002).blts[3].dstRect.left, 75);
  EXPECT_TRUE(rig.errors.str().empty());
}

TEST_F(ShellTest, AClickOnTheHotspotReachesItsHandlerAndTheBadgeShowsInTheNextFrame) {
  Rig rig(dir.str());
  auto at = [](platform::InputEvent::Kind kind, int x, int y) { return platform::InputEvent{kind, 0, x, y, 1}; };
  // A click beside the hotspot, then one inside it, both handled after the first scene frame.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{250, 380}, {200, 380}}) {
    // A click is made of a press and a release at the same point, scheduled in that order.
    rig.headless.display.ScheduleInput(2001, at(platform::InputEvent::Kind::ButtonDown, x, y));
    rig.headless.display.ScheduleInput(2001, at(platform::InputEvent::Kind::ButtonUp, x, y));
  }
  // The space bar comes one flip later, so exactly one more frame is drawn after the click.
  rig.headless.display.ScheduleInput(2002, platform::InputEvent{platform::InputEvent::Kind::Key, 32});
  EXPECT_EQ(platform::RunToExit([&] { Load(rig.order); }), 0);
  EXPECT_EQ(rig.order.Korvel, 0) << "one click: one layer forward";
  // Input is handled after a frame has been drawn and flipped, so the click at flip 2001 can show
  // its badge in frame 2002 at the earliest.
  const auto& texts = rig.recorder.Frame(2002).texts;
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[3].text, "Korvel = 0");
  EXPECT_EQ(texts[3].x, 500);
  EXPECT_EQ(texts[3].y, 435);
  EXPECT_EQ(texts[3].colour, 0xFFFFFFu);
  EXPECT_EQ(texts[3].font, (platform::TextFont{"Impact", 16, true, false, false}));
}

}  // namespace
