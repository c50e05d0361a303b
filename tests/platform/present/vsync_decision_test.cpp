// The vsync decision: the setting, the refresh rate and the renderer, then the measured flips.
#include <gtest/gtest.h>

#include <vector>

#include "present/vsync_decision.h"

namespace platform {
namespace {

struct DecideCase {
  VsyncSetting setting;
  double refreshHz;
  bool rendererSupportsVsync;
  bool requestVsync;
  FrameClock clock;
};

TEST(DecideVsync, TheVerticalBlankIsTheClockOnlyNearSixtyHertzOnARendererThatCanWait) {
  using enum VsyncSetting;
  const FrameClock vsync = FrameClock::kVsync;
  const FrameClock own = FrameClock::kOwnPacing;
  const DecideCase cases[] = {
      {kAuto, 60.0, true, true, vsync},
      {kAuto, 59.94, true, true, vsync},   // NTSC-style 60 Hz
      {kAuto, 60.6, true, true, vsync},    // the 1 % edge, inside
      {kAuto, 59.4, true, true, vsync},
      {kAuto, 60.7, true, false, own},     // just outside
      {kAuto, 59.3, true, false, own},
      {kAuto, 75.0, true, false, own},
      {kAuto, 144.0, true, false, own},
      {kAuto, 30.0, true, false, own},
      {kAuto, 0.0, true, false, own},      // unknown refresh (Xvfb reports none)
      {kAuto, 60.0, false, false, own},    // the software renderer cannot wait
      {kOn, 60.0, true, true, vsync},
      {kOn, 144.0, true, true, own},       // no tearing, still 60 Hz by our deadlines
      {kOn, 0.0, true, true, own},
      // A monitor slower than 60 Hz: waiting for it would slow the run, so on does not wait there.
      {kOn, 50.0, true, false, own},
      {kOn, 59.3, true, false, own},
      {kOn, 30.0, true, false, own},
      {kOn, 60.0, false, false, own},      // asked, but nothing can wait
      {kOff, 60.0, true, false, own},
      {kOff, 144.0, true, false, own},
  };
  for (const DecideCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << VsyncSettingName(c.setting) << " " << c.refreshHz << " Hz, renderer "
                                      << (c.rendererSupportsVsync ? "can" : "cannot") << " wait");
    const VsyncDecision decision = DecideVsync(c.setting, c.refreshHz, c.rendererSupportsVsync);
    EXPECT_EQ(decision.requestVsync, c.requestVsync);
    EXPECT_EQ(decision.clock, c.clock);
    EXPECT_FALSE(decision.reason.empty());
  }
}

std::vector<std::int64_t> Intervals(std::initializer_list<std::pair<int, std::int64_t>> runs) {
  std::vector<std::int64_t> intervals;
  for (const auto& [count, ns] : runs) intervals.insert(intervals.end(), static_cast<std::size_t>(count), ns);
  return intervals;
}

TEST(IntervalsShowSixtyHertz, TheMedianIntervalDecides) {
  EXPECT_TRUE(IntervalsShowSixtyHertz(Intervals({{90, 16'666'667}})));
  EXPECT_TRUE(IntervalsShowSixtyHertz(Intervals({{90, 16'683'350}})));  // 59.94 Hz
  // A few long frames (a busy machine) do not move the median.
  EXPECT_TRUE(IntervalsShowSixtyHertz(Intervals({{80, 16'666'667}, {10, 33'333'333}})));
  EXPECT_FALSE(IntervalsShowSixtyHertz(Intervals({{90, 16'000'000}})));  // SDL's simulated 62.5 Hz
  EXPECT_FALSE(IntervalsShowSixtyHertz(Intervals({{90, 1'000'000}})));   // the wait is ignored
  EXPECT_FALSE(IntervalsShowSixtyHertz(Intervals({{90, 6'944'444}})));   // 144 Hz reported as 60
  EXPECT_FALSE(IntervalsShowSixtyHertz(Intervals({{60, 33'333'333}, {30, 16'666'667}})));  // every other blank
  EXPECT_FALSE(IntervalsShowSixtyHertz({}));
}

struct ReviseCase {
  const char* what;
  VsyncSetting setting;
  std::vector<std::int64_t> intervals;
  FrameClock clock;
  bool requestVsync;
};

TEST(ReviseVsync, FallsBackToOwnPacingWhenTheMeasuredFlipsAreNotSixtyHertz) {
  using enum VsyncSetting;
  const FrameClock vsync = FrameClock::kVsync;
  const FrameClock own = FrameClock::kOwnPacing;
  const ReviseCase cases[] = {
      {"a real 60 Hz blank", kAuto, Intervals({{90, 16'666'667}}), vsync, true},
      {"a real 60 Hz blank", kOn, Intervals({{90, 16'666'667}}), vsync, true},
      {"a 59.94 Hz blank", kAuto, Intervals({{90, 16'683'350}}), vsync, true},
      {"a wait that is ignored", kAuto, Intervals({{90, 1'200'000}}), own, false},
      // Asked for: frames still wait (never tear) while our deadlines keep 60 Hz.
      {"a wait that is ignored", kOn, Intervals({{90, 1'200'000}}), own, true},
      {"a 144 Hz monitor reported as 60", kOn, Intervals({{90, 6'944'444}}), own, true},
      // weston's X11 back-end: its frames come from a timer, about 19.6 ms apart.
      {"a compositor at 51 Hz", kAuto, Intervals({{90, 19'600'000}}), own, false},
      {"a compositor at 51 Hz", kOn, Intervals({{90, 19'600'000}}), own, false},
      {"every other blank", kOn, Intervals({{60, 33'333'333}, {30, 16'666'667}}), own, false},
  };
  for (const ReviseCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << VsyncSettingName(c.setting) << ", " << c.what);
    const VsyncDecision initial = DecideVsync(c.setting, 60.0, true);
    const VsyncDecision revised = ReviseVsync(initial, c.setting, c.intervals);
    EXPECT_EQ(revised.clock, c.clock);
    EXPECT_EQ(revised.requestVsync, c.requestVsync);
    if (c.clock == vsync) {
      EXPECT_EQ(revised, initial);
    } else {
      EXPECT_NE(revised.reason.find("the measured flips are not 60 Hz"), std::string::npos) << revised.reason;
    }
  }
  // Our own pacing is never revised.
  const VsyncDecision ownPacing = DecideVsync(VsyncSetting::kAuto, 75.0, true);
  EXPECT_EQ(ReviseVsync(ownPacing, VsyncSetting::kAuto, Intervals({{90, 1'200'000}})), ownPacing);
}

TEST(VsyncSettingName, ParsesEveryNameItGivesAndNothingElse) {
  for (const VsyncSetting setting : {VsyncSetting::kAuto, VsyncSetting::kOn, VsyncSetting::kOff}) {
    EXPECT_EQ(ParseVsyncSetting(VsyncSettingName(setting)), setting);
  }
  for (const char* bad : {"", "ON", "yes", "1", "auto "}) EXPECT_FALSE(ParseVsyncSetting(bad)) << bad;
}

}  // namespace
}  // namespace platform
