// The SDL back-end wired together: the display pumps the input at every presentation.
#include "sdl/sdl_platform.h"

namespace platform {

SdlPlatform::SdlPlatform(const SdlDisplayOptions& displayOptions, const RunDiagnostics& diagnostics)
    : display(displayOptions),
      terminator(display, diagnostics.flipStatistics),
      platform_{display, clock, random, input, terminator, window, nullptr, diagnostics.checkDamage} {
  display.SetEventPump(&input);
}

}  // namespace platform
