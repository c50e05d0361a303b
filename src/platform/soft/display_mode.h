// What a display on a window system checks of the display contract's calls against the mode it is
// set to (`modeWidth` x `modeHeight`; a width of 0 for none). Each throws PlatformError when the
// call cannot be carried out.
#pragma once

#include "platform/image.h"

namespace platform {

// The primary surface: a mode is set, and the surface is its size.
void CheckPrimarySurface(int modeWidth, int modeHeight, int width, int height);

// The back buffer: a primary surface to attach it to.
void CheckBackBuffer(int modeWidth);

// A frame to show: the mode's size, with a pixel for every point of it.
void CheckFrameSize(const Image& frame, int modeWidth, int modeHeight);

}  // namespace platform
