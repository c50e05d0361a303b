// Long headless runs with random input, checking every invariant at every frame they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "headless/headless_platform.h"
#include "scene/scene_invariants.h"
#include "shell/main_loop.h"

namespace {

using behaviour_test::PictureDir;
using Kind = platform::InputEvent::Kind;

constexpr std::int64_t kSplashFrames = 2000;
// 100,000 scene frames in all, in ten runs of their own seeds: a frame costs about 0.3 ms of
// software drawing, so one run of them all would take half a minute, while the ten run side by side.
constexpr std::int64_t kSceneFrames = 10000;
constexpr int kRuns = 10;

// Checks the scene at every flip, the pose holds' frames included, and counts what the run went
// through, so that a run that never kicked or reacted cannot pass for a thorough one.
class InvariantWatch final : public platform::DrawObserver {
 public:
  void OnFlip(const platform::PresentedFrame& /*shown*/) override {
    ++flips;
    const Korvel_Order& o = *order;
    const std::string broken = BrokenInvariants(o);
    if (!broken.empty() && findings.size() < 5) findings.push_back("flip " + std::to_string(flips) + ":\n" + broken);

    const bool kicking = o.ClickState[2] == kTrue && o.Fidget == kTrue;
    const bool reacting = o.Fidget == kFalse && o.Cycle == kFalse;
    if (kicking && !wasKicking_) ++kicks;
    if (reacting && !wasReacting_) ++reactions;
    if (o.Fidget == kTrue && !kicking && wasFront_ && o.Korvel == 1) ++frontRoutinesEnded;
    if (o.Fidget == kFalse && o.ClickState[2] == kTrue && o.Korvel != korvel_) ++layerChangesWhileReacting;
    ++framesInLayer[static_cast<std::size_t>(std::clamp<Integer>(o.Korvel, 0, 3))];
    wasKicking_ = kicking;
    wasReacting_ = reacting;
    wasFront_ = o.Fidget == kTrue && o.Korvel == 0;
    korvel_ = o.Korvel;
  }

  const Korvel_Order* order = nullptr;
  std::int64_t flips = 0;
  std::vector<std::string> findings;
  int kicks = 0;
  int reactions = 0;
  int frontRoutinesEnded = 0;
  int layerChangesWhileReacting = 0;
  std::array<std::int64_t, 4> framesInLayer{};

 private:
  bool wasKicking_ = false;
  bool wasReacting_ = false;
  bool wasFront_ = false;
  Integer korvel_ = 1;
};

// Random gestures, about one every four seconds of the run: clicks and double clicks on the
// hotspot (some with frames between their parts), clicks beside it, presses dragged off it, and
// keys, never the space bar.
void ScriptGestures(platform::HeadlessDisplay& display, std::uint64_t seed, std::int64_t lastFrame) {
  std::mt19937_64 random(seed);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const platform::RECT hotspot = Korvel_Order::kHotspotRect;
  auto press = [&](std::int64_t frame, int x, int y, int clicks) {
    display.ScheduleInput(frame, {Kind::ButtonDown, 0, x, y, clicks});
    display.ScheduleInput(frame, {Kind::ButtonUp, 0, x, y, clicks});
  };
  for (std::int64_t frame = kSplashFrames - 100; frame < lastFrame - 50; frame += uniform(1, 480)) {
    const int x = uniform(hotspot.left, hotspot.right - 1);
    const int y = uniform(hotspot.top, hotspot.bottom - 1);
    const int kind = uniform(0, 99);
    if (kind < 40) {
      press(frame, x, y, 1);
    } else if (kind < 65) {
      press(frame, x, y, 1);
      press(frame + (kind < 50 ? 0 : uniform(1, 30)), x, y, 2);
    } else if (kind < 75) {
      press(frame, uniform(0, 639), uniform(0, hotspot.top - 1), uniform(1, 2));
    } else if (kind < 85) {
      display.ScheduleInput(frame, {Kind::ButtonDown, 0, x, y, 1});
      display.ScheduleInput(frame + uniform(0, 3), {Kind::ButtonUp, 0, hotspot.right + 5, y, 1});
    } else {
      int code = uniform(0, 255);
      if (code == 32) code = 13;
      display.ScheduleInput(frame, {Kind::Key, code, 0, 0, 1});
    }
  }
}

class LongRun : public ::testing::TestWithParam<int> {};

TEST_P(LongRun, EveryInvariantHoldsAtEveryFrame) {
  if (!std::filesystem::exists(PictureDir() + "/ball0.bmp")) GTEST_SKIP() << "no pictures in " << PictureDir();
  platform::HeadlessOptions options;
  options.seed = 20261222 + static_cast<std::uint64_t>(GetParam());
  platform::HeadlessPlatform headless(options);
  InvariantWatch watch;
  headless.SetObserver(&watch);
  Korvel_Order order(headless.services(), PictureDir());
  watch.order = &order;

  const std::int64_t lastFrame = kSplashFrames + kSceneFrames;
  ScriptGestures(headless.display, options.seed, lastFrame);
  headless.display.ScheduleInput(lastFrame, {Kind::Key, 32, 0, 0, 1});

  EXPECT_EQ(platform::RunToExit([&] { Load(order); }), 0);
  EXPECT_EQ(watch.flips, lastFrame);
  for (const std::string& finding : watch.findings) ADD_FAILURE() << finding;

  // The run went through every behaviour.
  EXPECT_GE(watch.kicks, 1);
  EXPECT_GE(watch.reactions, 10);
  EXPECT_GE(watch.frontRoutinesEnded, 1);
  EXPECT_GE(watch.layerChangesWhileReacting, 1);
  for (std::int64_t frames : watch.framesInLayer) EXPECT_GT(frames, 0);
  std::cout << "kicks " << watch.kicks << ", reactions " << watch.reactions << ", front-layer routines "
            << watch.frontRoutinesEnded << ", layer changes while reacting " << watch.layerChangesWhileReacting
            << ", frames per layer " << watch.framesInLayer[0] << " " << watch.framesInLayer[1] << " "
            << watch.framesInLayer[2] << " " << watch.framesInLayer[3] << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongRun, ::testing::Range(0, kRuns));

}  // namespace
