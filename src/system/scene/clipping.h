// The clipping rule of a sprite against the screen, and the ball's drawn size.
#pragma once

#include "platform/ddraw.h"
#include "scene/scene_layout.h"
#include "window/scene_state.h"

// A sprite's destination rectangle on the back buffer and source rectangle on its surface.
struct SpriteRects {
  platform::RECT dst;
  platform::RECT src;
  bool operator==(const SpriteRects&) const = default;
};

// Clips a sprite at left, top whose surface is sourceWide x sourceHigh and which is drawn
// drawnWide x drawnHigh. The tests are strict (an edge exactly on the screen's right or bottom is not clipped); the
// part off the screen, counted in screen pixels, comes off the unscaled source, and the right and
// bottom edges start from the layer's own left and top, not from the clipped ones.
SpriteRects ClipSprite(Variant left, Variant top, Variant sourceWide, Variant sourceHigh,
                       Variant drawnWide, Variant drawnHigh);

// The ball's drawn side for a bitmap side: BallSize x side as a Single, rounded half to even.
Variant ScaledSide(Single ballSize, Variant side);
