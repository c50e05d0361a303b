// Neutral input events: what the back-ends turn the window system's events into.
#pragma once

#include <cstdint>

namespace platform {

struct InputEvent {
  enum class Kind {
    Key,         // a character code in `code` (space = 32, Enter = 13, Escape = 27)
    ButtonDown,  // left button pressed at x, y (virtual-screen pixels); `clicks` as the window system counts them
    ButtonUp,    // left button released at x, y
    Close,       // the window manager, SIGINT or SIGTERM asks the program to end
  };
  Kind kind = Kind::Key;
  int code = 0;
  int x = 0;
  int y = 0;
  int clicks = 1;
};

}  // namespace platform
