// What a back-end hands the system: its services, the window, an optional observer and whether the
// surfaces check their damage.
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
  // Every shown frame is composed in full as well and compared with what its damage gave; the
  // process aborts at the first pixel that differs (a debugging aid, KORVEL_CHECK_DAMAGE).
  bool checkDamage = false;
};

}  // namespace platform
