// The main window's message processing: keys, the hotspot's click parity, and close requests.
#include "platform/window.h"

namespace platform {

namespace {

bool Contains(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

Window::Window(InputSource& input) : input_(input) {}

void Window::DoEvents() {
  InputEvent event;
  // One event at a time: when a handler ends the run, the events after it stay pending.
  while (input_.PollEvent(event)) {
    switch (event.kind) {
      case InputEvent::Kind::Key:
        if (KeyPress) KeyPress(static_cast<std::int16_t>(event.code));
        break;
      case InputEvent::Kind::ButtonDown: {
        const bool inside = Contains(hotspot.rect, event.x, event.y);
        const bool secondPress = event.clicks > 0 && event.clicks % 2 == 0;
        if (secondPress) {
          // The second press of a double click replaces a press: its release is no click.
          pressedOnChild_ = false;
          if (inside && hotspot.DblClick) hotspot.DblClick();
        } else {
          pressedOnChild_ = inside;
        }
        break;
      }
      case InputEvent::Kind::ButtonUp: {
        const bool click = pressedOnChild_ && Contains(hotspot.rect, event.x, event.y);
        pressedOnChild_ = false;
        if (click && hotspot.Click) hotspot.Click();
        break;
      }
      case InputEvent::Kind::Close:
        if (!closing_) {
          closing_ = true;
          if (CloseRequest) CloseRequest();
        }
        break;
    }
  }
}

void Window::HandleCloseRequest() {
  if (closing_ || !input_.CloseRequested()) return;
  closing_ = true;
  if (CloseRequest) CloseRequest();
}

}  // namespace platform
