// The page's input as the program polls it: window points mapped to the virtual screen, and the
// desktop's bounded queue, so that a key or the close request gets through a click flood.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "soft/input_queue.h"
#include "web/web_platform.h"

namespace platform {
namespace {

using Kind = InputEvent::Kind;

constexpr int kWide = 640, kHigh = 480;

// A page of 1280 x 1000 CSS pixels at ratio 1: the picture twice its size, with bars of 20 above and below.
void Take(WebInput& input, int kind, int code, int x, int y, int clicks = 1) {
  const PageEvent event = {kind, code, x, y, clicks, 1280, 1000, 1280, 1000};
  input.Take(event, kWide, kHigh, ScaleMode::kSharp);
}

std::vector<InputEvent> Drain(WebInput& input) {
  std::vector<InputEvent> events;
  for (InputEvent event; input.PollEvent(event);) events.push_back(event);
  return events;
}

TEST(WebInput, KeysAndTheCloseRequestGetThroughAClickFlood) {
  struct Case {
    const char* what;
    int kind, code;   // the page's event after the flood
    Kind polled;      // what the program polls last
  };
  for (const Case& c : {Case{"the space bar", 0, ' ', Kind::Key}, Case{"the close request", 3, 0, Kind::Close}}) {
    SCOPED_TRACE(c.what);
    WebInput input;
    // Presses and releases on the picture, as many as the queue holds, and one more that it drops.
    for (std::size_t i = 0; i <= InputQueue::kQueueLimit; ++i) Take(input, i % 2 == 0 ? 1 : 2, 0, 100, 100);
    Take(input, c.kind, c.code, 0, 0);
    const std::vector<InputEvent> events = Drain(input);
    ASSERT_EQ(events.size(), InputQueue::kQueueLimit);
    EXPECT_EQ(events.back().kind, c.polled);
    EXPECT_EQ(events.back().code, c.code);
    // The oldest press made room for it.
    EXPECT_EQ(events.front().kind, Kind::ButtonUp);
    EXPECT_EQ(input.CloseRequested(), c.polled == Kind::Close);
  }
}

TEST(WebInput, PagePointsMapToTheVirtualScreenAndUnusableEventsAreLeftOut) {
  WebInput input;
  Take(input, 1, 0, 101, 221, 2);  // on the picture: (50, 100), a double click's second press
  Take(input, 2, 0, 1279, 999);    // in the bar under the picture
  Take(input, 2, 0, 101, 221, 0);  // no click count: one
  Take(input, 0, 0, 0, 0);         // a key that types nothing
  Take(input, 0, 40000, 0, 0);     // no character code
  Take(input, 7, 'x', 0, 0);       // no kind of the page's
  Take(input, 3, 0, 0, 0);
  Take(input, 3, 0, 0, 0);  // the close request once
  Take(input, 0, 'q', 0, 0);
  const std::vector<InputEvent> events = Drain(input);
  ASSERT_EQ(events.size(), 4U);
  EXPECT_EQ(events[0].kind, Kind::ButtonDown);
  EXPECT_EQ(events[0].x, 50);
  EXPECT_EQ(events[0].y, 100);
  EXPECT_EQ(events[0].clicks, 2);
  EXPECT_EQ(events[1].kind, Kind::ButtonUp);
  EXPECT_EQ(events[1].clicks, 1);
  EXPECT_EQ(events[2].kind, Kind::Close);
  EXPECT_EQ(events[3].kind, Kind::Key);
  EXPECT_EQ(events[3].code, 'q');
  EXPECT_TRUE(input.CloseRequested());
}

}  // namespace
}  // namespace platform
