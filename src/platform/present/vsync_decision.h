// Whether the monitor's vertical blank or our own absolute deadlines time the frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// What the user asked for on the command line.
enum class VsyncSetting {
  kAuto,  // the vertical blank where the monitor runs at 60 Hz and the renderer can wait for it
  kOn,    // wait for the vertical blank where the renderer can (no tearing) and it is not slower than 60 Hz
  kOff,   // never wait for it: our own pacing alone
};

const char* VsyncSettingName(VsyncSetting setting);
std::optional<VsyncSetting> ParseVsyncSetting(const char* name);

enum class FrameClock {
  kVsync,      // the presentation blocks until the vertical blank, and that is the 60 Hz tick
  kOwnPacing,  // absolute 60 Hz deadlines, slept to after each presentation
};

struct VsyncDecision {
  bool requestVsync = false;  // ask the renderer to wait for the vertical blank
  FrameClock clock = FrameClock::kOwnPacing;
  std::string reason;  // for --verbose: what decided it
  bool operator==(const VsyncDecision&) const = default;
};

// Whether a refresh rate (Hz) is within 1 % of 60 Hz.
bool NearSixtyHertz(double refreshHz);

// The decision before the first frame, from the setting, the monitor's refresh rate (0 when the
// window system does not tell) and whether the renderer can wait for the vertical blank at all.
VsyncDecision DecideVsync(VsyncSetting setting, double refreshHz, bool rendererSupportsVsync);

// Flips measured with the vertical blank as the clock, before the clock is trusted.
inline constexpr std::size_t kVsyncProbeIntervals = 90;

// Whether measured flip intervals (nanoseconds) show a real 60 Hz vertical blank: the median within
// 1 % of 1/60 s. A vertical blank that is only simulated, or one that the window system ignores (a
// virtual X server, a compositor that drops the wait), shows intervals that are shorter or longer.
bool IntervalsShowSixtyHertz(std::span<const std::int64_t> intervalsNs);

// The decision once the probe's intervals are in: unchanged when they show 60 Hz or when the clock
// was our own anyway; otherwise our own pacing. The vertical-blank wait is kept only where the user
// asked for it (kOn) and the flips came faster than 60 Hz (a faster monitor, or a wait the window
// system ignores), where our deadlines still hold 60 Hz. Flips slower than 60 Hz (a compositor
// whose frames come at 50 Hz, a renderer that misses every other blank) drop the wait even for kOn:
// waiting for them would slow the whole run.
VsyncDecision ReviseVsync(const VsyncDecision& initial, VsyncSetting setting,
                          std::span<const std::int64_t> intervalsNs);

}  // namespace platform
