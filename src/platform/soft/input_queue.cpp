// The bounded queue of input events every desktop back-end holds.
#include "soft/input_queue.h"

#include <algorithm>

namespace platform {

namespace {

bool IsButton(const InputEvent& event) {
  return event.kind == InputEvent::Kind::ButtonDown || event.kind == InputEvent::Kind::ButtonUp;
}

}  // namespace

void InputQueue::Push(const InputEvent& event) {
  if (events_.size() < kQueueLimit) {
    events_.push_back(event);
    if (IsButton(event)) ++buttons_;
    return;
  }
  if (IsButton(event)) return;
  // A key or a close request: the oldest pending button event makes room for it.
  if (buttons_ > 0) {
    events_.erase(std::find_if(events_.begin(), events_.end(), IsButton));
    --buttons_;
  } else if (events_.size() >= kHardLimit) {
    return;
  }
  events_.push_back(event);
}

bool InputQueue::Pop(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  if (IsButton(event)) --buttons_;
  return true;
}

}  // namespace platform
