// The SDL back-end wired together: the display pumps the input at every presentation.
#include "sdl/sdl_platform.h"

namespace platform {

SdlPlatform::SdlPlatform(const SdlDisplayOptions& displayOptions)
    : display(displayOptions), platform_{display, clock, random, input, terminator, window, nullptr} {
  display.SetEventPump(&input);
}

}  // namespace platform
