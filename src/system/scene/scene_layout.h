// The scene's fixed geometry, each fact once: the screen, the pictures' sizes and places, the
// animations' frame counts, the splash's length and the four layers' presets.
#pragma once

#include <array>

#include "platform/rect.h"
#include "window/scene_state.h"

// The virtual screen every frame is drawn on.
inline constexpr Variant kScreenWide = 640;
inline constexpr Variant kScreenHigh = 480;
inline constexpr int kScreenBits = 32;
inline constexpr platform::RECT kScreenRect{0, 0, static_cast<std::int32_t>(kScreenWide),
                                            static_cast<std::int32_t>(kScreenHigh)};

// A picture's size in pixels, and where its layer record first places it on the screen.
struct SpriteLayout {
  Variant left;
  Variant top;
  Variant wide;
  Variant high;
};

inline constexpr SpriteLayout kBallSprite{0, 0, 100, 100};  // drawn scaled by BallSize
inline constexpr SpriteLayout kBabeSprite{110, 140, 250, 340};
inline constexpr SpriteLayout kSignSprite{0, 200, 160, 260};
inline constexpr SpriteLayout kRocksSprite{474, 123, 166, 314};
inline constexpr SpriteLayout kBackgroundSprite{0, 0, kScreenWide, kScreenHigh};
inline constexpr SpriteLayout kSplashSprite{170, 80, 300, 340};

// Gives a layer record (top, left, wide, high) its picture's first place and size. `high` is an
// Integer in some records and a Variant in others.
template <typename High>
constexpr void PlaceLayer(Variant& top, Variant& left, Variant& wide, High& high, const SpriteLayout& sprite) {
  high = static_cast<High>(sprite.high);
  wide = sprite.wide;
  top = sprite.top;
  left = sprite.left;
}

// The animations' pictures: ball0.bmp .. ball14.bmp (one turn of the spin) and babe0.bmp .. babe22.bmp.
inline constexpr Integer kBallFrames = 15;
inline constexpr Integer kBabeFrames = 23;

// The splash stays on the screen for this many frames.
inline constexpr Integer kSplashFrames = 2000;

// The ball turns back once its corner lies beyond this on the left or at the top (strictly).
inline constexpr Variant kNearEdgeLimit = -5;

// The scale and bounce limits that a change of direction gives the ball in one layer.
struct LayerPreset {
  Single ballSize;
  Variant rightLimit;
  Variant bottomLimit;
};

// Indexed by Korvel. Further back: smaller, and with a lower-lying turning point on the right and a
// higher one below.
inline constexpr std::array<LayerPreset, 4> kLayerPresets{{
    {0.9f, 545, 420},   // 0: in front of everything, drawn 90 pixels square
    {0.75f, 570, 400},  // 1: behind the babe, 75
    {0.55f, 590, 385},  // 2: behind the sign, 55
    {0.35f, 620, 365},  // 3: behind the rocks, 35
}};
