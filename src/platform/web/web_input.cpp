// The page's input queue, drained into WebInput (web_input_events.cpp makes the events).
#include <emscripten.h>

#include "web/web_platform.h"

namespace platform {

namespace {

// Writes the oldest queued page event into out[0..8] and returns 1, or returns 0 when none is queued
// (the fields are PageEvent's).
EM_JS(int, korvel_page_next_event, (int* out), {
  const event = korvelPage.nextEvent();
  if (!event) return 0;
  for (let i = 0; i < 9; ++i) HEAP32[(out >> 2) + i] = event[i];
  return 1;
});

}  // namespace

void WebInput::Pump(int width, int height, ScaleMode scale) {
  PageEvent event;
  while (korvel_page_next_event(event) != 0) Take(event, width, height, scale);
}

}  // namespace platform
