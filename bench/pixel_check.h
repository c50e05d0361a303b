// Before any figure is reported: our frame and SDL's must be the same pixels.
#pragma once

#include <ostream>

#include "bench_scene.h"
#include "sdl_scene.h"

namespace bench {

// Composes every benchmarked frame (each ball side; SDL with and without RLE) on both from black and
// compares them. The sprites must match exactly, with one allowance that is SDL's: its scaled blit
// steps through the source in truncated 16.16 fixed point, so where the exact nearest-neighbour
// position is a whole number it takes the pixel before; our side of the check samples the ball at
// SDL's positions, so that every other pixel is compared exactly. With the text, pixels may differ
// only where a glyph's coverage is partial, by at most 3 levels per channel (SDL approximates the
// division by 255). Writes what it found; false when the frames differ otherwise.
bool FramesMatch(BenchScene& ours, SdlScene& sdl, std::ostream& out);

}  // namespace bench
