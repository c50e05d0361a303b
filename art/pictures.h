// The scene's pictures: one drawing function per picture, and the whole set in file order.
#pragma once

#include <vector>

#include "art_kit.h"

namespace art {

inline constexpr int kBallFrames = 15;
inline constexpr int kBabeFrames = 23;

// Ball frame 0 to 14, 100 x 100: one turn of the beach ball, frame 14 leading on to frame 0.
Picture DrawBall(int frame);
// Babe frame 0 to 22, 250 x 340.
Picture DrawBabe(int frame);
// The beach sign, 160 x 260.
Picture DrawSign();
// The pile of rocks, 166 x 314.
Picture DrawRocks();
// The opaque beach backdrop, 640 x 480.
Picture DrawBackground();
// The title poster shown at start-up, 300 x 340.
Picture DrawSplash();

// Paints the beach ball of the given frame, centred at cx, cy, with its outline included in radius.
void PaintBeachBall(cairo_t* cr, double cx, double cy, double radius, int frame);

// All 42 pictures, balls first, then babes, sign, rocks, background, splash.
std::vector<Picture> DrawAllPictures();

}  // namespace art
