// The babe's pure rules: the tracking table and the kick test.
#pragma once

#include <optional>

#include "window/scene_state.h"

// The babe's frame that follows the ball's left edge in tracking mode (bounds included), or
// nullopt outside -1000 .. 1000, where the table has no row and the frame stays as it is.
std::optional<Integer> TrackingFrameFor(Variant aLeft);

// True when the ball, drawn behind the babe, has its corner within her reach (x 241..299,
// y 176..274) and her current frame, chosen at her previous step, is above 3.
bool KickTestHolds(Integer bFrame, Variant aLeft, Variant aTop, Integer korvel);
