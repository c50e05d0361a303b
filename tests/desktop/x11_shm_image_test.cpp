// The shared-memory image on a private Xvfb, in this process: frames written, put and shown with no
// round trip to the X server, and a write that comes before the server has read the last put waits.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's headers, which SDL_syswm.h brings, define None and Bool as macros.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sdl/x11_shm_image.h"
#include "support/desktop_harness.h"

namespace platform {
namespace {

std::uint32_t Colour(int frame, int x, int y) {
  return static_cast<std::uint32_t>((frame * 37 + x) & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF) << 8 |
         static_cast<std::uint32_t>(frame & 0xFF);
}

// Xlib's request numbers on the window's connection: the next one, and the last the server is known
// to have handled (from the replies and events read so far).
struct Requests {
  Display* display = nullptr;
  unsigned long (*next)(Display*) = nullptr;
  unsigned long (*known)(Display*) = nullptr;
  explicit Requests(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || x11 == nullptr) return;
    display = info.info.x11.display;
    next = reinterpret_cast<unsigned long (*)(Display*)>(dlsym(x11, "XNextRequest"));
    known = reinterpret_cast<unsigned long (*)(Display*)>(dlsym(x11, "XLastKnownRequestProcessed"));
  }
  bool Ok() const { return display != nullptr && next != nullptr && known != nullptr; }
  // Request numbers wrap: compared as a difference.
  bool Handled(unsigned long request) const { return static_cast<long>(known(display) - request) >= 0; }
};

TEST(X11ShmImage, FramesArePutWithoutWaitingAndShownAndAWriteBeforeTheServerHasReadWaits) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 240;
  XvfbServer server(kWidth, kHeight);
  if (!server.Ok()) GTEST_SKIP() << "this test needs Xvfb (package xvfb): " << server.Failure();
  setenv("DISPLAY", server.Name().c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("shm", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::string why;
  std::unique_ptr<X11ShmImage> image = X11ShmImage::Create(window, why);
  ASSERT_NE(image, nullptr) << why;
  ASSERT_TRUE(image->Resize(kWidth, kHeight, why)) << why;
  const Requests requests(window);
  ASSERT_TRUE(requests.Ok());
  EXPECT_GE(image->Pitch(), kWidth);

  // Frames as the display makes them: written, put, a frame's wait, the event pump.
  const SDL_Rect whole{0, 0, kWidth, kHeight};
  constexpr int kFrames = 30;
  for (int frame = 0; frame < kFrames; ++frame) {
    std::uint32_t* pixels = image->Pixels();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[static_cast<std::ptrdiff_t>(y) * image->Pitch() + x] = Colour(frame, x, y);
    }
    const unsigned long put = requests.next(requests.display);
    ASSERT_EQ(image->Put(&whole, 1), 1);
    // A frame's wait, then the event pump, until it has read the put's completion (a loaded machine
    // can take longer than a frame to answer).
    SDL_Delay(16);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (SDL_PumpEvents(); !requests.Handled(put) && std::chrono::steady_clock::now() < deadline; SDL_PumpEvents()) {
      SDL_Delay(1);
    }
    ASSERT_TRUE(requests.Handled(put)) << "no completion of frame " << frame << "'s put within 5 s";
  }
  EXPECT_EQ(image->Waits(), 0) << "each put's completion was read by the pump before the next write";

  const Shot shot = Grab(server.Name());
  ASSERT_TRUE(shot.Ok());
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) wrong += (shot.At(x, y) & 0xFFFFFF) != Colour(kFrames - 1, x, y);
  }
  EXPECT_EQ(wrong, 0) << "pixels of the screen that are not the last frame's";

  // Written again before any event was read: the server may still be reading it, so the image waits
  // until the server is past the put (unless Xlib happened to read its completion while sending).
  const unsigned long last = requests.next(requests.display);
  ASSERT_EQ(image->Put(&whole, 1), 1);
  image->Pixels();
  EXPECT_TRUE(requests.Handled(last)) << "the image was given for writing before the server had read the last put";
  EXPECT_LE(image->Waits(), 1);

  // Rectangles are clipped to the image; one wholly outside is not put.
  const SDL_Rect outside{kWidth + 10, 0, 10, 10};
  const SDL_Rect across{kWidth - 10, kHeight - 10, 20, 20};
  EXPECT_EQ(image->Put(&outside, 1), 0);
  EXPECT_EQ(image->Put(&across, 1), 1);

  image.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
}  // namespace platform
