// The blinking layer badge: one step per rendered frame, counted in frames rather than time.
#pragma once

#include <array>

#include "window/scene_state.h"

// Runs one frame's step of the badge over LayerBadge (0: on, 1: dark phase) and BadgeCount
// (0: frames in the phase, 1: dark phases completed); true when this frame draws the badge's text.
// Light and dark phases last 4 frames each; the badge turns off after its 16th dark phase.
bool StepLayerBadge(std::array<Integer, 2>& layerBadge, std::array<Byte, 2>& badgeCount);
