// The window's message processing: keys, the hotspot's click parity, close requests, ending handlers.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_platform.h"

namespace {

using namespace platform;
using Kind = InputEvent::Kind;

// Feeds input events to a window and compares the handlers that ran, and their order, with an
// expected string. Each handler appends a letter to a shared log: C and D for the two click
// handlers, K with the code for a key, X for a close. Tests queue events first and then let
// DoEvents work through them. The hotspot's right and bottom edges are exclusive, so 248 and 408
// are its last column and row.
constexpr RECT kHotspot{168, 352, 249, 409};
constexpr int kInX = 200, kInY = 380;
constexpr int kOutX = 20, kOutY = 20;

// `clicks` is the press's place in a series of quick clicks: 1 for the first, 2 for the second,
// and so on.
InputEvent Down(int x, int y, int clicks) { return InputEvent{Kind::ButtonDown, 0, x, y, clicks}; }
InputEvent Up(int x, int y) { return InputEvent{Kind::ButtonUp, 0, x, y, 1}; }

class WindowTest : public ::testing::Test {
 protected:
  // The window works on the fixture's queue, so `input` has to be declared before it.
  WindowTest() : window(input) {
    window.hotspot.rect = kHotspot;
    window.hotspot.Click = [this] { log += "C"; };
    window.hotspot.DblClick = [this] { log += "D"; };
    window.KeyPress = [this](std::int16_t code) { log += "K" + std::to_string(code); };
    window.CloseRequest = [this] { log += "X"; };
  }
  std::string Run(const std::vector<InputEvent>& events) {
    // Only the log is reset. Events left over from an earlier call stay in the queue and are
    // handled before the new ones.
    log.clear();
    for (const InputEvent& e : events) input.Push(e);
    window.DoEvents();
    return log;
  }
  HeadlessInput input;
  Window window;
  std::string log;
};

TEST_F(WindowTest, ClickParity) {
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    const char* handled;
  };
  // Odd presses in a series end in C and even ones in D, so a triple click gives CDC. Press and
  // release must both be inside the hotspot, and a release uses up its press, so a second release
  // gives nothing.
  const std::vector<Case> cases = {
      {"single click", {Down(kInX, kInY, 1), Up(kInX, kInY)}, "C"},
      {"double click", {Down(kInX, kInY, 1), Up(kInX, kInY), Down(kInX, kInY, 2), Up(kInX, kInY)}, "CD"},
      {"triple click",
       {Down(kInX, kInY, 1), Up(kInX, kInY), Down(kInX, kInY, 2), Up(kInX, kInY), Down(kInX, kInY, 3),
        Up(kInX, kInY)},
       "CDC"},
      {"quadruple click",
       {Down(kInX, kInY, 1), Up(kInX, kInY), Down(kInX, kInY, 2), Up(kInX, kInY), Down(kInX, kInY, 3),
        Up(kInX, kInY), Down(kInX, kInY, 4), Up(kInX, kInY)},
       "CDCD"},
      {"press inside, release outside", {Down(kInX, kInY, 1), Up(kOutX, kOutY)}, ""},
      {"press outside, release inside", {Down(kOutX, kOutY, 1), Up(kInX, kInY)}, ""},
      {"click outside", {Down(kOutX, kOutY, 1), Up(kOutX, kOutY)}, ""},
      {"double click outside", {Down(kOutX, kOutY, 1), Up(kOutX, kOutY), Down(kOutX, kOutY, 2), Up(kOutX, kOutY)}, ""},
      {"release without a press", {Up(kInX, kInY)}, ""},
      {"release twice after one press", {Down(kInX, kInY, 1), Up(kInX, kInY), Up(kInX, kInY)}, "C"},
      {"top-left corner is inside", {Down(168, 352, 1), Up(168, 352)}, "C"},
      {"bottom-right corner is inside", {Down(248, 408, 1), Up(248, 408)}, "C"},
      {"right edge is outside", {Down(249, 380, 1), Up(249, 380)}, ""},
      {"bottom edge is outside", {Down(200, 409, 1), Up(200, 409)}, ""},
      {"above and left are outside", {Down(167, 351, 1), Up(167, 351)}, ""},
      {"press moves out and back before release", {Down(kInX, kInY, 1), Up(kInX + 10, kInY + 10)}, "C"},
  };
  for (const Case& c : cases) {
    // All cases share one window. A press left over from one case could therefore turn a release
    // in a later case into a click.
    EXPECT_EQ(Run(c.events), c.handled) << c.name;
  }
}

TEST_F(WindowTest, KeysArriveAsSixteenBitCodes) {
  EXPECT_EQ(Run({InputEvent{Kind::Key, 32}, InputEvent{Kind::Key, 13}, InputEvent{Kind::Key, 27}}), "K32K13K27");
  // Keys and clicks interleave in the order they arrived.
  EXPECT_EQ(Run({Down(kInX, kInY, 1), InputEvent{Kind::Key, 97}, Up(kInX, kInY)}), "K97C");
}

TEST_F(WindowTest, EmptyHandlersAreSkipped) {
  // This window shares the fixture's queue but has no handlers. The queue must still be emptied,
  // because events without a handler are dropped, not kept.
  Window bare(input);
  bare.hotspot.rect = kHotspot;
  input.PushClick(kInX, kInY);
  input.PushDoubleClickPart(kInX, kInY);
  input.PushKey(32);
  input.PushClose();
  bare.DoEvents();
  bare.HandleCloseRequest();
  EXPECT_TRUE(input.Empty());
}

TEST_F(WindowTest, CloseRunsOnceWhicheverWayItArrives) {
  EXPECT_EQ(Run({}), "");
  // With no close request waiting, this call does nothing.
  window.HandleCloseRequest();
  EXPECT_EQ(log, "");
  input.PushClose();
  // This call takes the waiting request and runs the handler. The second call and DoEvents then
  // find nothing left, so X appears once.
  window.HandleCloseRequest();
  window.HandleCloseRequest();
  window.DoEvents();
  EXPECT_EQ(log, "X");
}

TEST_F(WindowTest, AHandlerThatEndsTheRunLeavesLaterEventsPendingAndTheWindowSane) {
  window.hotspot.Click = [this] {
    log += "C";
    // Stands in for a handler that ends the run. The exception has to pass through DoEvents to the
    // caller, with the window's state already updated.
    throw ProcessExit{0};
  };
  input.PushClick(kInX, kInY);
  input.PushKey(32);
  log.clear();
  EXPECT_THROW(window.DoEvents(), ProcessExit);
  EXPECT_EQ(log, "C");
  // The key is still queued, so the next Run handles it first and logs K32. The stray release that
  // follows must not reach the click handler, which would throw again.
  EXPECT_FALSE(input.Empty());
  // The press that led to the click was used up: a stray release is no click.
  EXPECT_EQ(Run({Up(kInX, kInY)}), "K32");
}

}  // namespace
