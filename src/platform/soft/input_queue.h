// The input events a back-end has taken from the window system, waiting in arrival order until the
// program polls them.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/input.h"

namespace platform {

// A click flood must not grow without end while the program reads no input (during its splash),
// and what the user typed or a close request must still get through it.
class InputQueue {
 public:
  // Pending button events beyond this many are dropped. Keys and close requests are never dropped
  // for a button event: they take the place of the oldest pending one, or, with none pending, go
  // beyond the limit up to kHardLimit (some 24 MB of keys).
  static constexpr std::size_t kQueueLimit = 10000;
  static constexpr std::size_t kHardLimit = std::size_t{1} << 20;

  void Push(const InputEvent& event);
  // The oldest pending event, taken out; false when none is pending.
  bool Pop(InputEvent& event);
  std::size_t Size() const { return events_.size(); }

 private:
  std::deque<InputEvent> events_;
  std::size_t buttons_ = 0;  // the button events among them: with none, a key beyond the limit looks for none
};

}  // namespace platform
