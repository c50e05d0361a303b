// The page's mouse and keys as neutral input events, window points mapped through the viewport.
#include <emscripten.h>

#include "soft/viewport.h"
#include "web/web_platform.h"

namespace platform {

namespace {

// Writes the oldest queued page event into out[0..8] and returns 1, or returns 0 when none is queued:
// kind, key code, window x, window y, click count, window width, window height, output width, output height.
EM_JS(int, korvel_page_next_event, (int* out), {
  const event = korvelPage.nextEvent();
  if (!event) return 0;
  for (let i = 0; i < 9; ++i) HEAP32[(out >> 2) + i] = event[i];
  return 1;
});

// The page's kinds, in korvel_page.js's numbering.
constexpr int kPageKey = 0, kPageDown = 1, kPageUp = 2, kPageClose = 3;

}  // namespace

bool WebInput::PollEvent(InputEvent& event) {
  if (queue_.empty()) return false;
  event = queue_.front();
  queue_.pop_front();
  return true;
}

bool WebInput::CloseRequested() { return closeRequested_; }

void WebInput::Pump(int width, int height, ScaleMode scale) {
  int e[9];
  while (korvel_page_next_event(e) != 0) {
    InputEvent event;
    switch (e[0]) {
      case kPageKey:
        if (e[1] <= 0 || e[1] > 32767) continue;
        event = InputEvent{InputEvent::Kind::Key, e[1]};
        break;
      case kPageDown:
      case kPageUp: {
        // A point in the bars or outside the page reaches nothing, as on the desktop.
        const std::optional<VirtualPoint> point =
            WindowPointToVirtual(e[2], e[3], e[5], e[6], e[7], e[8], FitViewport(e[7], e[8], width, height, scale), width, height);
        if (!point) continue;
        event = InputEvent{e[0] == kPageDown ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, 0, point->x,
                           point->y, e[4] > 0 ? e[4] : 1};
        break;
      }
      case kPageClose:
        if (closeRequested_) continue;
        closeRequested_ = true;
        event = InputEvent{InputEvent::Kind::Close};
        break;
      default:
        continue;
    }
    if (queue_.size() < kQueueLimit) queue_.push_back(event);
  }
}

}  // namespace platform
