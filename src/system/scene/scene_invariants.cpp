// The scene state's invariants, checked one by one, each broken one described with the values found.
#include "scene/scene_invariants.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <utility>

#include "scene/scene_layout.h"
#include "window/korvel_order.h"

namespace {

bool IsFlag(Variant value) { return value == kTrue || value == kFalse; }

class Findings {
 public:
  // Adds `what` (with the values that break it) when `holds` is false.
  template <typename... Values>
  void Expect(bool holds, const char* what, const Values&... values) {
    if (holds) return;
    text_ << what;
    ((text_ << ' ' << values), ...);
    text_ << '\n';
  }
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

// Frames the babe shows while she kicks.
bool IsKickFrame(Integer bFrame) { return (bFrame >= 3 && bFrame <= 5) || (bFrame >= 11 && bFrame <= 18); }

bool IsLimitPair(Variant right, Variant bottom) {
  for (const LayerPreset& preset : kLayerPresets) {
    if (right == preset.rightLimit && bottom == preset.bottomLimit) return true;
  }
  return false;
}

// The farthest right and lowest turning points of all the layers.
constexpr Variant kWidestRightLimit = [] {
  Variant widest = 0;
  for (const LayerPreset& preset : kLayerPresets) widest = std::max(widest, preset.rightLimit);
  return widest;
}();
constexpr Variant kLowestBottomLimit = [] {
  Variant lowest = 0;
  for (const LayerPreset& preset : kLayerPresets) lowest = std::max(lowest, preset.bottomLimit);
  return lowest;
}();
// The largest step a change of direction gives the ball.
constexpr Variant kLargestStep = 12;

}  // namespace

std::string BrokenInvariants(const Korvel_Order& order) {
  const SceneState& s = order;
  const UpdateSceneMemory& m = order.updateMemory;
  Findings f;

  // Flags hold only True (-1) or False (0); the unused array elements stay 0.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"zUp", s.zUp}, {"zDown", s.zDown}, {"zLeft", s.zLeft}, {"zRight", s.zRight},
           {"ChangeDirection", s.ChangeDirection}, {"Fidget", s.Fidget}, {"Cycle", s.Cycle},
           {"AdvanceA", s.AdvanceA}, {"AdvanceB", s.AdvanceB}, {"LoopUntilWeDrop", s.LoopUntilWeDrop},
           {"SpinState(0)", s.SpinState[0]}, {"SpinState(1)", s.SpinState[1]},
           {"ClickState(0)", s.ClickState[0]}, {"ClickState(2)", s.ClickState[2]},
           {"LayerBadge(0)", s.LayerBadge[0]}, {"LayerBadge(1)", s.LayerBadge[1]},
           {"RewindFlag(0)", m.RewindFlag[0]}}) {
    f.Expect(IsFlag(value), "a flag is neither True nor False:", name, "=", value);
  }
  f.Expect(s.ClickState[1] == 0, "the unused ClickState(1) is", s.ClickState[1]);
  f.Expect(m.RewindFlag[1] == 0, "the unused RewindFlag(1) is", m.RewindFlag[1]);

  // The layer.
  f.Expect(s.Korvel >= 0 && s.Korvel <= 3, "Korvel is outside 0..3:", s.Korvel);

  // The direction: the ball always moves diagonally.
  f.Expect((s.zUp == kTrue) != (s.zDown == kTrue), "not exactly one of zUp, zDown is True:", s.zUp, s.zDown);
  f.Expect((s.zLeft == kTrue) != (s.zRight == kTrue), "not exactly one of zLeft, zRight is True:", s.zLeft,
           s.zRight);

  // The frame indexes. aFrame is the splash's counter until the ball's frames are loaded.
  if (!s.BallSurfaces.empty()) {
    f.Expect(s.aFrame >= 0 && s.aFrame < kBallFrames, "aFrame is outside 0..14:", s.aFrame);
  }
  f.Expect(s.bFrame >= 0 && s.bFrame < kBabeFrames, "bFrame is outside 0..22:", s.bFrame);

  // The ball's step and bounce limits. The step is 0 only before the first change of direction, when the limits are still
  // empty; after it, 3 to 12 (2 after a kick), and the limits are one of the four pairs.
  f.Expect(m.BallStep <= kLargestStep && m.BallStep != 1, "BallStep is neither 0, 2 nor 3..12:", +m.BallStep);
  if (m.BallStep == 0) {
    f.Expect(m.RightLimit == 0 && m.BottomLimit == 0,
             "the limits are set while BallStep is still 0:", m.RightLimit, m.BottomLimit);
  } else {
    f.Expect(IsLimitPair(m.RightLimit, m.BottomLimit), "RightLimit and BottomLimit are not a layer's pair:",
             m.RightLimit, m.BottomLimit);
  }
  // The bounce tests let the ball pass a limit by at most one step of 12 before it turns.
  f.Expect(s.aLeft >= kNearEdgeLimit - kLargestStep && s.aLeft <= kWidestRightLimit + kLargestStep,
           "aLeft is more than a step beyond its limits:", s.aLeft);
  f.Expect(s.aTop >= kNearEdgeLimit - kLargestStep && s.aTop <= kLowestBottomLimit + kLargestStep,
           "aTop is more than a step beyond its limits:", s.aTop);

  // The badge's counts.
  f.Expect(s.BadgeCount[0] <= 3, "BadgeCount(0) is above 3:", +s.BadgeCount[0]);
  f.Expect(s.BadgeCount[1] <= 15, "BadgeCount(1) is above 15:", +s.BadgeCount[1]);
  if (s.LayerBadge[0] == kFalse) {
    f.Expect(s.LayerBadge[1] == 0 && s.BadgeCount[0] == 0 && s.BadgeCount[1] == 0,
             "the badge is off but its phase or counts are not 0:", s.LayerBadge[1], +s.BadgeCount[0],
             +s.BadgeCount[1]);
  }

  // The busy flag: set exactly while the reaction runs (Fidget and Cycle both False) or the
  // kick runs (in tracking mode, behind the babe, on one of her kick frames).
  const bool reactionRunning = s.Fidget == kFalse && s.Cycle == kFalse;
  const bool busy = s.ClickState[2] == kTrue;
  f.Expect(s.Cycle == kTrue || s.Fidget == kFalse, "Cycle is False outside the reaction sequence");
  if (s.Fidget == kFalse) {
    f.Expect(busy == reactionRunning, "the busy flag disagrees with the reaction sequence: ClickState(2) =",
             s.ClickState[2], "Cycle =", s.Cycle);
  } else if (busy) {
    f.Expect(s.Korvel == 1 && IsKickFrame(s.bFrame), "busy outside a reaction, but not kicking: Korvel =",
             s.Korvel, "bFrame =", s.bFrame);
  }

  // The taken click: pending only while the babe is out of tracking and the front-layer routine.
  if (s.Fidget == kTrue) {
    f.Expect(s.ClickState[0] == kFalse, "ClickState(0) is set while Fidget is True");
  }

  // The timers' thresholds are never negative, which the strict comparison relies on.
  f.Expect(s.VarySpeedA >= 0, "VarySpeedA is negative:", s.VarySpeedA);
  f.Expect(s.VarySpeedB >= 0, "VarySpeedB is negative:", s.VarySpeedB);

  return f.Text();
}
