// The input queue's limits: a click flood is bounded, and keys and close requests still get through it.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "soft/input_queue.h"

namespace platform {
namespace {

using Kind = InputEvent::Kind;

// Pushes button, key and close events into an InputQueue and checks what Pop hands back. The limit
// test gives each table row a new queue, fills it with buttons first and keys second, pushes one
// more event, then drains the queue to see whether that event was kept and which button event is
// now the oldest. The order test covers arrival order and the answer of an empty queue. Draining
// removes the events, so the pending size has to be read before it.
InputEvent Button(Kind kind, int x) {
  InputEvent event;
  event.kind = kind;
  event.x = x;
  return event;
}

std::vector<InputEvent> Drain(InputQueue& queue) {
  std::vector<InputEvent> events;
  // One event object is filled again on each pass, and the loop ends when Pop returns false on an
  // empty queue. The vector is oldest first, which the checks on back() and on the first button
  // rely on.
  for (InputEvent event; queue.Pop(event);) events.push_back(event);
  return events;
}

struct LimitCase {
  const char* what;
  std::size_t buttons;  // pending button events (presses and releases by turns, x counting up)
  std::size_t keys;     // then pending keys ('a')
  InputEvent pushed;
  std::size_t size;     // pending after the push
  bool taken;           // the pushed event is the newest pending one
  int firstButtonX;     // x of the oldest pending button event, -1 for none
};

TEST(InputQueue, AFloodOfButtonEventsIsBoundedKeysAndCloseRequestsGetThrough) {
  constexpr std::size_t limit = InputQueue::kQueueLimit;
  constexpr std::size_t hard = InputQueue::kHardLimit;
  // The pushed events must differ from the filler to be recognised: the key's code is ' ' and not
  // 'a', and x 99999 is not among the counted x values while the limit stays below 100000.
  const InputEvent key{Kind::Key, ' '};
  const InputEvent close{Kind::Close};
  const InputEvent press = Button(Kind::ButtonDown, 99999);
  const InputEvent release = Button(Kind::ButtonUp, 99999);
  const LimitCase cases[] = {
      {"a press below the limit", limit - 1, 0, press, limit, true, 0},
      {"a key below the limit", 3, 0, key, 4, true, 0},
      {"a press at the limit is dropped", limit, 0, press, limit, false, 0},
      {"a release at the limit is dropped", limit, 0, release, limit, false, 0},
      {"a key at the limit takes the oldest button event's place", limit, 0, key, limit, true, 1},
      {"a close request likewise", limit, 0, close, limit, true, 1},
      {"the oldest button event goes even behind keys", 1, limit - 1, key, limit, true, -1},
      {"keys alone go beyond the limit", 0, limit, key, limit + 1, true, -1},
      {"a press among keys beyond the limit is dropped", 0, limit + 5, press, limit + 5, false, -1},
      {"keys stop at the hard limit", 0, hard, key, hard, false, -1},
      {"a close request too", 0, hard, close, hard, false, -1},
      {"below the hard limit a close request is taken", 0, hard - 1, close, hard, true, -1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    InputQueue queue;
    for (std::size_t i = 0; i < c.buttons; ++i) {
      queue.Push(Button(i % 2 == 0 ? Kind::ButtonDown : Kind::ButtonUp, static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < c.keys; ++i) queue.Push(InputEvent{Kind::Key, 'a'});
    queue.Push(c.pushed);
    EXPECT_EQ(queue.Size(), c.size);
    const std::vector<InputEvent> events = Drain(queue);
    // A wrong count ends the test here, before back() could be called on an empty vector.
    ASSERT_EQ(events.size(), c.size);
    EXPECT_EQ(queue.Size(), 0U);
    const InputEvent& newest = events.back();
    EXPECT_EQ(newest.kind == c.pushed.kind && newest.code == c.pushed.code && newest.x == c.pushed.x, c.taken);
    // Counted x values start at 0, so -1 can only mean that no button event is left. When a key
    // displaces x 0 from a full queue the scan stops at 1; after a dropped press it stops at 0.
    int firstButtonX = -1;
    for (const InputEvent& event : events) {
      if (event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp) {
        firstButtonX = event.x;
        break;
      }
    }
    EXPECT_EQ(firstButtonX, c.firstButtonX);
  }
}

TEST(InputQueue, EventsComeOutInArrivalOrderThenNone) {
  InputQueue queue;
  InputEvent event;
  EXPECT_FALSE(queue.Pop(event));
  queue.Push(Button(Kind::ButtonDown, 10));
  queue.Push(InputEvent{Kind::Key, 'x'});
  queue.Push(Button(Kind::ButtonUp, 11));
  queue.Push(InputEvent{Kind::Close});
  const std::vector<InputEvent> events = Drain(queue);
  ASSERT_EQ(events.size(), 4U);
  EXPECT_EQ(events[0].kind, Kind::ButtonDown);
  EXPECT_EQ(events[0].x, 10);
  EXPECT_EQ(events[1].code, 'x');
  EXPECT_EQ(events[2].kind, Kind::ButtonUp);
  EXPECT_EQ(events[2].x, 11);
  EXPECT_EQ(events[3].kind, Kind::Close);
  EXPECT_FALSE(queue.Pop(event));
}

}  // namespace
}  // namespace platform
