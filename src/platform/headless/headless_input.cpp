// The headless input source: a queue of scripted events, in the shapes the SDL back-end produces.
#include "headless/headless_platform.h"

namespace platform {

// Events leave in the order they were pushed; on an empty queue `event` is left untouched.
bool HeadlessInput::PollEvent(InputEvent& event) {
  if (queue_.empty()) return false;
  event = queue_.front();
  queue_.pop_front();
  return true;
}

bool HeadlessInput::CloseRequested() { return closeRequested_; }

void HeadlessInput::Push(const InputEvent& event) {
  // Set on push, not on poll, so CloseRequested is already true while the Close event waits behind
  // earlier ones; polling that event does not clear it.
  if (event.kind == InputEvent::Kind::Close) closeRequested_ = true;
  queue_.push_back(event);
}

void HeadlessInput::PushClick(int x, int y) {
  Push(InputEvent{InputEvent::Kind::ButtonDown, 0, x, y, 1});
  Push(InputEvent{InputEvent::Kind::ButtonUp, 0, x, y, 1});
}

void HeadlessInput::PushDoubleClickPart(int x, int y) {
  // The trailing 2 is the click count, so a full double click is PushClick followed by this.
  Push(InputEvent{InputEvent::Kind::ButtonDown, 0, x, y, 2});
  Push(InputEvent{InputEvent::Kind::ButtonUp, 0, x, y, 2});
}

void HeadlessInput::PushKey(int code) { Push(InputEvent{InputEvent::Kind::Key, code, 0, 0, 1}); }

void HeadlessInput::PushClose() { Push(InputEvent{InputEvent::Kind::Close, 0, 0, 0, 1}); }

}  // namespace platform
