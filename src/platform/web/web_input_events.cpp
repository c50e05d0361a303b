// The page's mouse and keys as neutral input events, window points mapped through the viewport.
// Plain C++: the native tests build it too.
#include <optional>

#include "soft/viewport.h"
#include "web/web_platform.h"

namespace platform {

namespace {

// The page's kinds, in korvel_page.js's numbering.
constexpr int kPageKey = 0, kPageDown = 1, kPageUp = 2, kPageClose = 3;

}  // namespace

bool WebInput::PollEvent(InputEvent& event) { return queue_.Pop(event); }

bool WebInput::CloseRequested() { return closeRequested_; }

void WebInput::Take(const PageEvent& e, int width, int height, ScaleMode scale) {
  InputEvent event;
  switch (e[0]) {
    case kPageKey:
      if (e[1] <= 0 || e[1] > 32767) return;
      event = InputEvent{InputEvent::Kind::Key, e[1]};
      break;
    case kPageDown:
    case kPageUp: {
      // A point in the bars or outside the page reaches nothing, as on the desktop.
      const std::optional<VirtualPoint> point =
          WindowPointToVirtual(e[2], e[3], e[5], e[6], e[7], e[8], FitViewport(e[7], e[8], width, height, scale), width, height);
      if (!point) return;
      event = InputEvent{e[0] == kPageDown ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, 0, point->x,
                         point->y, e[4] > 0 ? e[4] : 1};
      break;
    }
    case kPageClose:
      if (closeRequested_) return;
      closeRequested_ = true;
      event = InputEvent{InputEvent::Kind::Close};
      break;
    default:
      return;
  }
  queue_.Push(event);
}

}  // namespace platform
