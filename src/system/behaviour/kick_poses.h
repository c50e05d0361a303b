// The sixteen poses of the babe's kick, and the values the ball is left with after it.
#pragma once

#include <array>
#include <optional>

#include "scene/scene_layout.h"
#include "window/scene_state.h"

// One pose: the two frames shown, optionally a new timer-A interval (the pose's length) and ball
// scale, and the ball's move from the pose before.
struct KickPose {
  Integer aFrame;
  Integer bFrame;
  std::optional<Variant> varySpeedA;  // nullopt: unchanged
  std::optional<Single> ballSize;     // nullopt: unchanged
  Variant topChange;
  Variant leftChange;
};

inline constexpr std::nullopt_t kSame = std::nullopt;

// The ball rises while it shrinks, then falls over the last five poses: 24 up and 76 to the right
// in all, ending at the scale of the rearmost layer.
inline constexpr std::array<KickPose, 16> kKickPoses{{
    {0, 14, 10, kSame, 0, 0},
    {1, 11, 30, kSame, 0, 0},
    {2, 12, kSame, kSame, 0, 0},
    {4, 13, kSame, 0.72f, -10, +1},
    {5, 14, kSame, 0.68f, -10, +2},
    {6, 15, kSame, 0.65f, -10, +3},
    {7, 16, kSame, 0.61f, -10, +4},
    {8, 17, 45, 0.58f, -10, +5},
    {9, 18, kSame, 0.55f, -10, +5},
    {0, 3, kSame, 0.52f, -10, +5},
    {1, 4, 60, 0.49f, -5, +6},
    {2, 4, kSame, 0.46f, +1, +7},
    {3, 4, kSame, 0.43f, +5, +8},
    {4, 5, 75, 0.40f, +10, +9},
    {5, 4, kSame, 0.37f, +15, +10},
    {6, 4, kSame, 0.35f, +20, +11},
}};

// After the kick the ball lies behind the rocks, moving down and right slowly with a forward spin;
// the limits are those of the rearmost layer.
inline constexpr Integer kKickEndLayer = 3;
inline constexpr Byte kKickEndBallStep = 2;
inline constexpr Variant kKickEndRightLimit = kLayerPresets[kKickEndLayer].rightLimit;
inline constexpr Variant kKickEndBottomLimit = kLayerPresets[kKickEndLayer].bottomLimit;

// The last pose leaves the ball at the rearmost layer's scale, so the kick's end needs no change of size.
static_assert(kKickPoses.back().ballSize == kLayerPresets[kKickEndLayer].ballSize);
