// The vsync decision: pure functions of the setting, the refresh rate, the renderer and measured flips.
#include "present/vsync_decision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// About 16,666,667 ns, the length of one 60 Hz frame.
constexpr double kSixtyHertzIntervalNs = 1e9 / 60.0;

std::string Hertz(double refreshHz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f Hz", refreshHz);
  return text;
}

// The median of measured flip intervals (nanoseconds), 0 when there are none.
std::int64_t MedianInterval(std::span<const std::int64_t> intervalsNs) {
  if (intervalsNs.empty()) return 0;
  std::vector<std::int64_t> sorted(intervalsNs.begin(), intervalsNs.end());
  // With an even count this is the upper of the two middle values, not their average: 90 intervals
  // give index 45, the 46th smallest.
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  // Only the middle element has to land in its sorted place, so a full sort is not needed; the
  // work is done on a copy because the span is read-only.
  std::nth_element(sorted.begin(), middle, sorted.end());
  return *middle;
}

}  // namespace

const char* VsyncSettingName(VsyncSetting setting) {
  switch (setting) {
    case VsyncSetting::kAuto: return "auto";
    case VsyncSetting::kOn: return "on";
    case VsyncSetting::kOff: return "off";
  }
  return "auto";
}

// Matches against VsyncSettingName's own strings, so the two directions cannot drift apart. The
// comparison is exact: "On" or an empty string gives nullopt.
std::optional<VsyncSetting> ParseVsyncSetting(const char* name) {
  if (name == nullptr) return std::nullopt;
  for (const VsyncSetting setting : {VsyncSetting::kAuto, VsyncSetting::kOn, VsyncSetting::kOff}) {
    if (std::strcmp(name, VsyncSettingName(setting)) == 0) return setting;
  }
  return std::nullopt;
}

// The 1e-9 keeps the edges 59.4 and 60.6 inside despite rounding. 59.94 passes; 0 (unknown), NaN
// and infinity do not.
bool NearSixtyHertz(double refreshHz) { return std::isfinite(refreshHz) && std::fabs(refreshHz - 60.0) <= 0.6 + 1e-9; }

VsyncDecision DecideVsync(VsyncSetting setting, double refreshHz, bool rendererSupportsVsync) {
  VsyncDecision decision;
  const std::string rate = refreshHz > 0 ? Hertz(refreshHz) : std::string("unknown refresh rate");
  if (setting == VsyncSetting::kOff) {
    decision.reason = "off as asked: own 60 Hz pacing";
    return decision;
  }
  // Tested before the rate, so the vertical blank can never become the clock for a renderer that
  // cannot wait for it.
  if (!rendererSupportsVsync) {
    decision.reason = "the renderer cannot wait for the vertical blank: own 60 Hz pacing";
    return decision;
  }
  if (NearSixtyHertz(refreshHz)) {
    decision.requestVsync = true;
    decision.clock = FrameClock::kVsync;
    decision.reason = rate + " is within 1 % of 60 Hz: the vertical blank is the clock, checked over the first " +
                      std::to_string(kVsyncProbeIntervals) + " flips";
    return decision;
  }
  // Rates from 59.4 up were accepted above, so this catches, say, 50 Hz. An unknown rate (0) is
  // let through to the next case.
  if (setting == VsyncSetting::kOn && refreshHz > 0 && refreshHz < 60.0) {
    // Frames that wait for a slower blank come at its rate: the whole run would slow down.
    decision.reason =
        "on asked, but at " + rate + " waiting for the vertical blank would run below 60 Hz: own 60 Hz pacing";
    return decision;
  }
  // Left here are faster monitors, such as 144 Hz, and unknown rates: the wait is requested, but
  // the clock stays kOwnPacing.
  if (setting == VsyncSetting::kOn) {
    decision.requestVsync = true;
    decision.reason = "on as asked at " + rate + ": frames wait for the vertical blank, own 60 Hz pacing";
    return decision;
  }
  decision.reason = rate + " is not within 1 % of 60 Hz: own 60 Hz pacing";
  return decision;
}

// Whether a median flip interval is within 1 % of 60 Hz.
static bool IntervalNearSixtyHertz(std::int64_t medianNs) {
  // The tolerance is about 166,667 ns, so medians from 16.50 to 16.83 ms pass.
  return std::fabs(static_cast<double>(medianNs) - kSixtyHertzIntervalNs) <= kSixtyHertzIntervalNs * 0.01;
}

bool IntervalsShowSixtyHertz(std::span<const std::int64_t> intervalsNs) {
  return !intervalsNs.empty() && IntervalNearSixtyHertz(MedianInterval(intervalsNs));
}

VsyncDecision ReviseVsync(const VsyncDecision& initial, VsyncSetting setting,
                          std::span<const std::int64_t> intervalsNs) {
  if (initial.clock != FrameClock::kVsync) return initial;
  const std::int64_t median = MedianInterval(intervalsNs);
  if (!intervalsNs.empty() && IntervalNearSixtyHertz(median)) return initial;
  // An empty span has median 0 and so counts as not slower.
  const bool slower = static_cast<double>(median) > kSixtyHertzIntervalNs;
  char measured[64];
  std::snprintf(measured, sizeof measured, " (median %.2f ms)", static_cast<double>(median) / 1e6);
  VsyncDecision revised;
  // With kOn, a median of 6.94 ms (144 Hz) keeps the wait and 20 ms (50 Hz) drops it; kAuto drops
  // it in both cases.
  revised.requestVsync = setting == VsyncSetting::kOn && !slower;
  revised.clock = FrameClock::kOwnPacing;
  revised.reason = std::string("the measured flips are not 60 Hz") + measured + ": own 60 Hz pacing";
  if (revised.requestVsync) {
    revised.reason += ", frames still wait for the vertical blank";
  } else if (setting == VsyncSetting::kOn) {
    revised.reason += ", frames no longer wait for the vertical blank (it comes slower than 60 Hz)";
  }
  return revised;
}

}  // namespace platform
