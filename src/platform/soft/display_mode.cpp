// The display contract's checks against the display mode, shared by the desktop back-ends.
#include "soft/display_mode.h"

#include <cstddef>
#include <string>

#include "platform/error.h"

namespace platform {

void CheckPrimarySurface(int modeWidth, int modeHeight, int width, int height) {
  if (modeWidth == 0) throw PlatformError("cannot create the primary surface: no display mode is set");
  if (width != modeWidth || height != modeHeight) {
    throw PlatformError("cannot create the primary surface: " + std::to_string(width) + " x " +
                        std::to_string(height) + " differs from the display mode");
  }
}

void CheckBackBuffer(int modeWidth) {
  // Each presentation takes the frame's pixels as they are; nothing else is needed.
  if (modeWidth == 0) throw PlatformError("cannot attach the back buffer: no primary surface");
}

void CheckFrameSize(const Image& frame, int modeWidth, int modeHeight) {
  if (frame.width != modeWidth || frame.height != modeHeight ||
      frame.pixels.size() != static_cast<std::size_t>(modeWidth) * static_cast<std::size_t>(modeHeight)) {
    throw PlatformError("cannot flip: the frame's size differs from the display mode");
  }
}

}  // namespace platform
