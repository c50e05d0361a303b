// The browser back-end: the frame on a canvas, frames on the display's clock (or 60 Hz deadlines on the
// page's timers), mouse, touch and keys from the page, the page's clock; or, in deterministic mode, the
// headless clock and seeded random source.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/platform.h"
#include "soft/clock_random.h"
#include "soft/frame_pacer.h"
#include "soft/input_queue.h"
#include "soft/viewport.h"

namespace platform {

// How a page runs, from its URL: real time, or deterministic (as korvel-replay runs).
struct WebOptions {
  bool deterministic = false;
  std::uint32_t tickStart = 1000000;  // deterministic: the virtual clock's first reading
  std::uint64_t seed = 1;             // deterministic: the random source's seed
  std::set<std::int64_t> pauses;      // deterministic: flips after which the page waits for resume()
  ScaleMode scale = ScaleMode::kSharp;  // how the picture fills the page, as the desktop's modes
};

// Milliseconds of the page's monotonic clock (performance.now()), reduced modulo 2^32.
class WebClock final : public TickClock {
 public:
  std::uint32_t GetTickCount() override;
};

// One event as korvel_page.js queues it: kind (0 key, 1 button down, 2 button up, 3 close), key
// code, window x, window y, click count, window width, window height, output width, output height.
using PageEvent = int[9];

// The page's input events, as the page queued them: window points are mapped to the virtual screen
// here, through the same viewport arithmetic as the desktop, with the page's size at the event. They
// wait in the desktop's bounded queue: a click flood while the program reads no input (its splash)
// is cut short there, and a key or the close request still gets through it.
class WebInput final : public InputSource {
 public:
  bool PollEvent(InputEvent& event) override;
  bool CloseRequested() override;
  // Takes what the page has queued since the last call; `width` x `height` is the virtual screen,
  // shown in the page as `scale` says.
  void Pump(int width, int height, ScaleMode scale);
  // Takes one of the page's events (Pump's step); one the program cannot use is left out.
  void Take(const PageEvent& event, int width, int height, ScaleMode scale);

 private:
  InputQueue queue_;
  bool closeRequested_ = false;
};

// The virtual screen on the page's canvas. Each presentation converts the frame's damage to RGBA,
// puts the whole frame on the canvas in one copy, then waits for the next tick (real time: the
// display's next frame, the one nearest the next 60 Hz deadline, or that deadline; web_pacing.h) or
// advances the virtual clock by a frame (deterministic), and takes the page's input.
class WebDisplay final : public DisplayDevice {
 public:
  WebDisplay(WebInput& input, const WebOptions& options, HeadlessClock* virtualClock)
      : input_(input), options_(options), virtualClock_(virtualClock) {}

  void Connect() override;
  void SetExclusive(bool exclusive) override;
  void SetMode(int width, int height) override;
  void RestoreMode() override;
  void CreatePrimary(int width, int height) override;
  void AttachBackBuffer() override;
  void Present(const PresentedFrame& frame) override;

  std::int64_t Flips() const { return flips_; }
  const FramePacer& Pacer() const { return pacer_; }

 private:
  void Convert(const PresentedFrame& frame);
  void Wait();

  WebInput& input_;
  const WebOptions& options_;
  HeadlessClock* virtualClock_;  // deterministic mode only
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;  // the canvas's copy of the frame, R, G, B, A bytes
  FramePacer pacer_;
  std::int64_t flips_ = 0;
  double lastYield_ = 0;  // deterministic: when the page last had the thread, in milliseconds
};

// Ends the run: tells the page how it ended, then holds the program where it stands for good. The
// page build unwinds no C++ exceptions (they would go through JavaScript): nothing is thrown, and
// nothing after the end runs.
class WebTerminator final : public ProcessTerminator {
 public:
  explicit WebTerminator(const WebDisplay& display) : display_(display) {}
  [[noreturn]] void Terminate(int status) override;

 private:
  const WebDisplay& display_;
};

// All of the above, wired together, with the main window. In deterministic mode the clock and the
// random source are the headless ones, seeded from the options.
class WebPlatform {
 public:
  explicit WebPlatform(const WebOptions& options);
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  Platform& services() { return platform_; }

  WebOptions options;
  WebClock realClock;
  ClockRandom realRandom;
  HeadlessClock virtualClock;
  HeadlessRandom virtualRandom;
  WebInput input;
  WebDisplay display;
  WebTerminator terminator{display};
  Window window;

 private:
  Platform platform_;
};

}  // namespace platform
