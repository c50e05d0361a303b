// What a back-end hands the system: its services, the window and an optional observer.
#pragma once

#include "platform/services.h"
#include "platform/window.h"

namespace platform {

struct Platform {
  DisplayDevice& display;
  TickClock& clock;
  RandomSource& random;
  InputSource& input;
  ProcessTerminator& terminator;
  Window& window;
  DrawObserver* observer = nullptr;  // may be null
};

}  // namespace platform
