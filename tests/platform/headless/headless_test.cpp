// The headless back-end: clock arithmetic, repeatable random numbers, scripted input, the display's log.
#include "headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/error.h"
#include "platform/executable_dir.h"

namespace {

using namespace platform;
using Kind = InputEvent::Kind;

// Drives the headless clock, random source, input queue, display and terminator. Presenting a
// frame ties several of them together: it counts a flip, moves the clock on by one frame and puts
// the input scheduled for that flip into the queue. Randomize re-seeds from the clock, so equal
// options and equal clock steps give equal numbers. The last test checks the directory that
// ExecutableDirectory reports.
TEST(HeadlessClock, FramesAddAThousandSixtiethsCarryingFractions) {
  struct Case {
    int frames;
    std::uint32_t elapsed;
  };
  // The reading is the running total of frames * 1000 / 60, rounded down: 2 frames are 33.33 and
  // read 33, 3 are exactly 50. Rounding each frame down to 16 would give 48 after three.
  const Case cases[] = {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {4, 66}, {5, 83}, {6, 100}, {60, 1000}, {61, 1016}, {600, 10000}};
  for (const Case& c : cases) {
    HeadlessClock clock(1000000);
    for (int i = 0; i < c.frames; ++i) clock.AdvanceFrame();
    EXPECT_EQ(clock.GetTickCount(), 1000000u + c.elapsed) << c.frames << " frames";
  }
}

TEST(HeadlessClock, WrapsModuloTwoToThe32) {
  HeadlessClock clock(0xFFFFFFF0u);
  EXPECT_EQ(clock.GetTickCount(), 0xFFFFFFF0u);
  clock.AdvanceFrame();  // + 16.67: exactly 2^32 + 0.67
  EXPECT_EQ(clock.GetTickCount(), 0u);
  clock.AdvanceFrame();  // + 33.33
  EXPECT_EQ(clock.GetTickCount(), 17u);
  // Adding 2^32 - 1 is one step back modulo 2^32, so 17 becomes 16.
  clock.AdvanceMs(0xFFFFFFFFu);
  EXPECT_EQ(clock.GetTickCount(), 16u);
  // Set replaces the reading and drops any carried fraction.
  clock.Set(5);
  clock.AdvanceMs(3);
  EXPECT_EQ(clock.GetTickCount(), 8u);
  clock.AdvanceFrame();
  clock.AdvanceFrame();
  EXPECT_EQ(clock.GetTickCount(), 41u);
}

// Builds a fresh clock and generator for each call, so two calls share no state and can differ
// only through their arguments.
std::vector<float> Draws(std::uint64_t seed, std::uint32_t tick, int n, bool randomizeEach) {
  HeadlessClock clock(tick);
  HeadlessRandom random(clock, seed);
  std::vector<float> values;
  for (int i = 0; i < n; ++i) {
    if (randomizeEach) {
      random.Randomize();
      // Re-seeding twice at one clock reading would repeat the same number, so the clock moves on
      // a frame between draws.
      clock.AdvanceFrame();
    }
    values.push_back(random.Rnd());
  }
  return values;
}

TEST(HeadlessRandom, RepeatsBySeedAndClockAndDiffersOtherwise) {
  for (bool randomize : {false, true}) {
    SCOPED_TRACE(randomize ? "re-seeded before each draw" : "one sequence");
    EXPECT_EQ(Draws(7, 1000, 200, randomize), Draws(7, 1000, 200, randomize));
    EXPECT_NE(Draws(7, 1000, 200, randomize), Draws(8, 1000, 200, randomize));
  }
  EXPECT_NE(Draws(7, 1000, 200, true), Draws(7, 1001, 200, true));
  // The same clock reading gives the same number after Randomize: runs repeat exactly, and the system
  // re-seeds once per frame at most, so the clock always moves on between two re-seedings.
  HeadlessClock clock(4242);
  HeadlessRandom random(clock, 3);
  random.Randomize();
  const float first = random.Rnd();
  random.Randomize();
  EXPECT_EQ(random.Rnd(), first);
}

TEST(HeadlessRandom, UniformInUnitIntervalWith24Bits) {
  for (bool randomize : {false, true}) {
    const std::vector<float> values = Draws(12345, 1000000, 100000, randomize);
    double sum = 0;
    int buckets[10] = {};
    std::set<float> distinct;
    for (float v : values) {
      ASSERT_GE(v, 0.0f);
      ASSERT_LT(v, 1.0f);
      // 16777216 is 2^24, and scaling these floats by a power of two is exact, so any fraction
      // left means v had finer bits.
      const float scaled = v * 16777216.0f;
      ASSERT_EQ(scaled, std::floor(scaled)) << "not a multiple of 2^-24: " << v;
      sum += v;
      // The assertions above leave the test on a value outside [0, 1), which keeps this index
      // within 0 to 9.
      ++buckets[static_cast<int>(v * 10)];
      distinct.insert(v);
    }
    EXPECT_NEAR(sum / values.size(), 0.5, 0.01);
    // With 100000 draws a bucket expects 10000 with a standard deviation of about 95, so 500
    // leaves a margin of over five deviations.
    for (int b : buckets) EXPECT_NEAR(b, 10000, 500);
    // Drawing 100000 times from 2^24 values gives about 300 repeats by chance, so full
    // distinctness cannot be asked for.
    EXPECT_GT(distinct.size(), 99000u);
  }
}

TEST(HeadlessRandom, QueuedValuesComeFirst) {
  HeadlessClock clock;
  HeadlessRandom random(clock, 1);
  random.Queue(0.25f);
  random.Queue(0.99f);
  // Randomize comes after the queueing to show that re-seeding does not drop the queued values.
  random.Randomize();
  EXPECT_EQ(random.Rnd(), 0.25f);
  EXPECT_EQ(random.Rnd(), 0.99f);
  const float next = random.Rnd();
  EXPECT_GE(next, 0.0f);
  EXPECT_LT(next, 1.0f);
}

TEST(HeadlessInput, GesturesProduceTheSdlShapes) {
  HeadlessInput input;
  EXPECT_FALSE(input.CloseRequested());
  input.PushClick(3, 4);
  input.PushDoubleClickPart(5, 6);
  input.PushKey(32);
  input.PushClose();
  struct Want {
    Kind kind;
    int code, x, y, clicks;
  };
  const Want wants[] = {{Kind::ButtonDown, 0, 3, 4, 1}, {Kind::ButtonUp, 0, 3, 4, 1}, {Kind::ButtonDown, 0, 5, 6, 2},
                        {Kind::ButtonUp, 0, 5, 6, 2},   {Kind::Key, 32, 0, 0, 1},    {Kind::Close, 0, 0, 0, 1}};
  EXPECT_TRUE(input.CloseRequested());  // at once, before any message processing
  for (const Want& w : wants) {
    InputEvent e;
    ASSERT_TRUE(input.PollEvent(e));
    EXPECT_EQ(e.kind, w.kind);
    EXPECT_EQ(e.code, w.code);
    EXPECT_EQ(e.x, w.x);
    EXPECT_EQ(e.y, w.y);
    // Clicks are compared for button presses only; the numbers in the other rows are not checked.
    if (w.kind == Kind::ButtonDown) {
      EXPECT_EQ(e.clicks, w.clicks);
    }
  }
  InputEvent e;
  EXPECT_FALSE(input.PollEvent(e));
  EXPECT_TRUE(input.CloseRequested());  // stays true
}

TEST(HeadlessDisplay, ScriptedInputArrivesRightAfterItsFlip) {
  HeadlessPlatform hp;
  hp.display.ScheduleInput(2, InputEvent{Kind::Key, 32});
  hp.display.ScheduleInput(2, InputEvent{Kind::Key, 33});
  hp.display.ScheduleInput(0, InputEvent{Kind::Key, 1});  // before any flip: arrives with the first
  const Image frame(640, 480);
  const std::uint32_t start = hp.clock.GetTickCount();
  hp.display.Present(platform::CompleteFrame(frame));
  EXPECT_EQ(hp.display.Flips(), 1);
  InputEvent e;
  ASSERT_TRUE(hp.input.PollEvent(e));
  EXPECT_EQ(e.code, 1);
  EXPECT_TRUE(hp.input.Empty());
  hp.display.Present(platform::CompleteFrame(frame));
  ASSERT_TRUE(hp.input.PollEvent(e));
  EXPECT_EQ(e.code, 32);
  ASSERT_TRUE(hp.input.PollEvent(e));
  EXPECT_EQ(e.code, 33);
  hp.display.Present(platform::CompleteFrame(frame));
  EXPECT_TRUE(hp.input.Empty());
  EXPECT_EQ(hp.display.Flips(), 3);
  // Three flips advance the clock by three frames of 16.67 ms, a whole 50.
  EXPECT_EQ(hp.clock.GetTickCount() - start, 50u);
  // Presents are counted, not logged.
  EXPECT_TRUE(hp.display.Calls().empty());
}

TEST(HeadlessDisplay, ScriptedCloseIsRequestedAsSoonAsItsFlipIsShown) {
  HeadlessPlatform hp;
  hp.display.ScheduleInput(1, InputEvent{Kind::Close});
  EXPECT_FALSE(hp.input.CloseRequested());
  hp.display.Present(platform::CompleteFrame(Image(1, 1)));
  EXPECT_TRUE(hp.input.CloseRequested());
}

TEST(HeadlessDisplay, FailingStepIsLoggedAndRaises) {
  HeadlessPlatform hp;
  // Only SetMode fails. It appears in the log although it throws, and the calls after it still
  // work, so a clean-up following a failed mode change can be read from the log.
  hp.display.FailAt(DisplayStep::SetMode);
  hp.display.Connect();
  hp.display.SetExclusive(true);
  EXPECT_THROW(hp.display.SetMode(640, 480), PlatformError);
  hp.display.RestoreMode();
  hp.display.SetExclusive(false);
  EXPECT_EQ(hp.display.Calls(), (std::vector<std::string>{"Connect", "SetExclusive(1)", "SetMode(640,480)",
                                                         "RestoreMode", "SetExclusive(0)"}));
}

TEST(HeadlessTerminator, UnwindsWithTheStatusPastStandardHandlers) {
  HeadlessTerminator terminator;
  const int status = RunToExit([&] {
    try {
      // What Terminate raises must not be a std::exception, or the handler below would stop the
      // unwinding before RunToExit gets the status 3.
      terminator.Terminate(3);
    } catch (const std::exception&) {
      ADD_FAILURE() << "a standard handler caught the end of the run";
    }
  });
  EXPECT_EQ(status, 3);
  // A body that returns without terminating gives -1.
  EXPECT_EQ(RunToExit([] {}), -1);
}

TEST(HeadlessPlatform, WiresItsServicesTogether) {
  HeadlessPlatform hp(HeadlessOptions{500, 9});
  Platform& p = hp.services();
  EXPECT_EQ(p.clock.GetTickCount(), 500u);
  EXPECT_EQ(&p.display, &hp.display);
  EXPECT_EQ(&p.input, &hp.input);
  EXPECT_EQ(&p.window, &hp.window);
  EXPECT_EQ(p.observer, nullptr);
  // The random source reads this clock.
  HeadlessPlatform other(HeadlessOptions{500, 9});
  hp.random.Randomize();
  other.random.Randomize();
  EXPECT_EQ(hp.random.Rnd(), other.random.Rnd());
}

TEST(ExecutableDirectory, IsTheDirectoryOfThisTestProgram) {
  const std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  // canonical resolves links and dots, so the reported directory must be in resolved form too for
  // the paths to match.
  EXPECT_EQ(std::filesystem::path(dir), std::filesystem::canonical(KORVEL_BIN_DIR));
}

}  // namespace
