// SDL events become neutral input events in order, mapped into the virtual screen (on SDL's dummy video driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "sdl/sdl_platform.h"

namespace platform {
namespace {

// SDL's window-less driver, chosen as main chooses a driver the user names.
VideoDriverChoice DummyDriver() {
  VideoDriverChoice video;
  video.drivers = "dummy";
  video.reason = "named in SDL_VIDEODRIVER";
  return video;
}

// The real display and input on SDL's window-less driver: no X server needed.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    display.SetEventPump(&input);
    display.Connect();
    display.SetExclusive(true);
    display.SetMode(640, 480);
    display.CreatePrimary(640, 480);
    display.AttachBackBuffer();
    for (Uint32 id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    Drain();
  }
  void TearDown() override { display.Close(); }

  void Drain() {
    InputEvent ignored;
    while (input.PollEvent(ignored)) {
    }
  }

  static void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void Push(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::vector<InputEvent> Poll() {
    std::vector<InputEvent> events;
    for (InputEvent event; input.PollEvent(event);) events.push_back(event);
    return events;
  }

  SdlDisplay display{DisplayOptions{}, DummyDriver()};
  SdlInput input{display};
  SDL_Window* window = nullptr;
  int windowWidth = 0;
  int windowHeight = 0;
};

TEST_F(SdlInputTest, KeysArriveInOrderAsCharacterCodesAndAltEnterIsTheDisplays) {
  ASSERT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0U);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_a, KMOD_LSHIFT);
  PushKey(SDLK_RETURN, KMOD_LALT);               // toggles the window, never reaches the program
  PushKey(SDLK_RETURN, KMOD_LALT, /*repeat=*/1); // nor does its repeat
  PushKey(SDLK_UP);                              // types nothing
  PushKey(SDLK_SPACE, KMOD_NONE, /*repeat=*/1);  // a held key repeats
  PushKey(SDLK_RETURN);
  const std::vector<InputEvent> events = Poll();
  ASSERT_EQ(events.size(), 4U);
  const int codes[] = {27, 'A', 32, 13};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, InputEvent::Kind::Key);
    EXPECT_EQ(events[i].code, codes[i]);
  }
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0U) << "Alt+Enter did not leave full screen";
  EXPECT_FALSE(input.CloseRequested());
}

TEST_F(SdlInputTest, TheLeftButtonArrivesInVirtualPixelsWithItsClickCount) {
  ASSERT_GT(windowWidth, 0);
  ASSERT_GT(windowHeight, 0);
  const Viewport viewport = FitViewport(windowWidth, windowHeight, 640, 480);
  // The centre of virtual pixel (200, 380), in window coordinates.
  const int x = viewport.dest.x + (200 * viewport.dest.w + viewport.dest.w / 2) / 640;
  const int y = viewport.dest.y + (380 * viewport.dest.h + viewport.dest.h / 2) / 480;
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, x, y, 1);  // other buttons do nothing
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 1);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 1);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 2);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -1, y, 2);    // released outside the window: dropped
  const std::vector<InputEvent> events = Poll();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::ButtonDown);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::ButtonUp);
  EXPECT_EQ(events[2].kind, InputEvent::Kind::ButtonDown);
  EXPECT_EQ(events[0].clicks, 1);
  EXPECT_EQ(events[2].clicks, 2);
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.x, 200);
    EXPECT_EQ(event.y, 380);
  }
}

TEST_F(SdlInputTest, ACloseRequestIsOneEventAndStaysRequested) {
  PushKey(SDLK_b);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  Push(SDL_QUIT);  // what the window's close also becomes, and SIGINT or SIGTERM
  EXPECT_TRUE(input.CloseRequested());
  const std::vector<InputEvent> events = Poll();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Key);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::Close);
  EXPECT_TRUE(input.CloseRequested());
}

TEST_F(SdlInputTest, EventsWaitInOrderAcrossPresentationsUntilPolled) {
  // The program processes no messages during its splash: what arrives meanwhile must wait, in order.
  const Image frame(640, 480, 0x00336699);
  PushKey(SDLK_1);
  display.Present(platform::CompleteFrame(frame));
  PushKey(SDLK_2);
  display.Present(platform::CompleteFrame(frame));
  Push(SDL_QUIT);
  display.Present(platform::CompleteFrame(frame));
  const std::vector<InputEvent> events = Poll();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].code, '1');
  EXPECT_EQ(events[1].code, '2');
  EXPECT_EQ(events[2].kind, InputEvent::Kind::Close);
  EXPECT_EQ(display.Statistics().Summarise().flips, 3);
}

// The program reads no input during its splash; a click flood then fills the queue, and what the
// user typed (the space bar that ends the run) or a close request must still get through.
TEST_F(SdlInputTest, AFullQueueDropsButtonEventsNeverKeysNorCloseRequests) {
  const Viewport viewport = FitViewport(windowWidth, windowHeight, 640, 480);
  const int x = viewport.dest.x + viewport.dest.w / 2;
  const int y = viewport.dest.y + viewport.dest.h / 2;
  const Image frame(640, 480, 0x00336699);
  for (std::size_t i = 0; i < InputQueue::kQueueLimit * 3 / 4; ++i) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 1);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 1);
    if (i % 1000 == 0) display.Present(platform::CompleteFrame(frame));
  }
  PushKey(SDLK_SPACE);
  display.Present(platform::CompleteFrame(frame));
  for (std::size_t i = 0; i < 100; ++i) PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 1);
  Push(SDL_QUIT);
  display.Present(platform::CompleteFrame(frame));
  const std::vector<InputEvent> events = Poll();
  EXPECT_LE(events.size(), InputQueue::kQueueLimit);
  ASSERT_GE(events.size(), 2U);
  EXPECT_EQ(events[events.size() - 2].kind, InputEvent::Kind::Key);
  EXPECT_EQ(events[events.size() - 2].code, ' ');
  EXPECT_EQ(events.back().kind, InputEvent::Kind::Close);
  EXPECT_EQ(events.front().kind, InputEvent::Kind::ButtonDown) << "the newest button events were dropped, not the oldest";

  // A queue that holds only keys still takes more of them.
  for (std::size_t i = 0; i < InputQueue::kQueueLimit + 10; ++i) PushKey(SDLK_a);
  EXPECT_EQ(Poll().size(), InputQueue::kQueueLimit + 10);
}

// Each switch between full screen and a window is a round of window-manager traffic: the Alt+Enter
// presses that arrive together make one switch, or none when they cancel out.
TEST_F(SdlInputTest, AltEnterPressesTakenTogetherMakeAtMostOneSwitch) {
  int sizeChanges = 0;
  const SDL_EventFilter count = [](void* counter, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      ++*static_cast<int*>(counter);
    }
    return 0;
  };
  SDL_AddEventWatch(count, &sizeChanges);
  for (const int presses : {1001, 1000}) {
    SCOPED_TRACE(presses);
    const Uint32 before = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    sizeChanges = 0;
    for (int i = 0; i < presses; ++i) PushKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(Poll().empty());
    EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != before, presses % 2 == 1);
    EXPECT_LE(sizeChanges, 2);
  }
  SDL_DelEventWatch(count, &sizeChanges);
}

TEST_F(SdlInputTest, AFrameOfTheWrongSizeIsRefused) {
  EXPECT_THROW(display.Present(platform::CompleteFrame(Image(320, 240))), PlatformError);
}

}  // namespace
}  // namespace platform
