// The SDL back-end wired together: the display pumps the input at every presentation.
#include "sdl/sdl_platform.h"

namespace platform {

SdlPlatform::SdlPlatform(const DisplayOptions& displayOptions, const VideoDriverChoice& video,
                         const RunDiagnostics& diagnostics)
    : display(displayOptions, video, diagnostics),
      terminator(display, diagnostics.flipStatistics),
      platform_{display, clock, random, input, terminator, window, nullptr, diagnostics.checkDamage} {
  display.SetEventPump(&input);
}

}  // namespace platform
