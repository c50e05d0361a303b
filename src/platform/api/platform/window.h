// The main window and its one child, as far as the system sees them: handlers and message processing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rect.h"
#include "platform/services.h"

namespace platform {

// A child window that only takes mouse events over its rectangle (client = virtual-screen pixels).
struct ChildWindow {
  RECT rect{0, 0, 0, 0};  // right and bottom exclusive
  std::function<void()> Click;
  std::function<void()> DblClick;
};

// The top-level window. Its handlers run only inside DoEvents, on the caller's thread.
class Window {
 public:
  explicit Window(InputSource& input);

  std::function<void(std::int16_t)> KeyPress;  // every key's character code, whatever has focus
  std::function<void()> CloseRequest;          // the window manager, SIGINT or SIGTERM
  ChildWindow hotspot;                         // the one child

  // Processes all pending messages: keys, the child's Click and DblClick, a close request.
  // A release over the child after a single press there is a Click; the second press of a double
  // click (even `clicks`) over the child is a DblClick, so a double click is Click then DblClick.
  void DoEvents();

  // Runs CloseRequest if a close request is pending; the display calls this after every flip, so
  // that a close ends the run promptly even where no messages are processed.
  void HandleCloseRequest();

 private:
  InputSource& input_;
  bool pressedOnChild_ = false;
  bool closing_ = false;
};

}  // namespace platform
