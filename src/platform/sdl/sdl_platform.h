// The SDL2 back-end: a real window, 60 Hz presentation, the keyboard and mouse, the clock, the exit.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sdl/event_pump.h"
#include "sdl/sdl_display.h"
#include "soft/run_diagnostics.h"

// SDL's own type, opaque here so that users of this header need no SDL include path.
union SDL_Event;

namespace platform {

// The character code of a key press (SDL key code and modifier state), as a window's key-press
// handler gets it; 0 for keys that produce none (arrows, function keys, Delete, ...).
int CharacterCode(std::int32_t keycode, std::uint16_t modifiers);

// SDL events become neutral input events here, in arrival order, and wait until polled.
class SdlInput final : public InputSource, public EventPump {
 public:
  explicit SdlInput(SdlDisplay& display);

  bool PollEvent(InputEvent& event) override;
  bool CloseRequested() override;
  void Pump() override;

  // Pending button events beyond this many are dropped. Keys and close requests are never dropped
  // for a button event: they take the place of the oldest pending one, or, with none pending, go
  // beyond the limit up to kHardLimit (some 24 MB of keys).
  static constexpr std::size_t kQueueLimit = 10000;
  static constexpr std::size_t kHardLimit = std::size_t{1} << 20;

 private:
  // Everything SDL has received, translated in one go; the Alt+Enter presses among them make at
  // most one full-screen toggle (an even number cancel out), so a flood of them costs one switch.
  void Take();
  void Translate(const SDL_Event& event);
  void Queue(const InputEvent& event);

  SdlDisplay& display_;
  std::deque<InputEvent> queue_;
  bool closeRequested_ = false;
  bool togglePending_ = false;
};

// Milliseconds on the monotonic clock, reduced modulo 2^32.
class SdlClock final : public TickClock {
 public:
  std::uint32_t GetTickCount() override;
};

// A Mersenne Twister, re-seeded from the high-resolution clock by Randomize.
class SdlRandom final : public RandomSource {
 public:
  SdlRandom();
  void Randomize() override;
  float Rnd() override;

 private:
  std::uint32_t salt_;
  std::mt19937 generator_;
};

// Ends the process at once: the flip statistics line where asked for (KORVEL_FLIP_STATS), the window
// closed, the standard streams flushed, then _exit(status), with no static destructors.
class SdlTerminator final : public ProcessTerminator {
 public:
  SdlTerminator(SdlDisplay& display, bool flipStatistics) : display_(display), flipStatistics_(flipStatistics) {}
  [[noreturn]] void Terminate(int status) override;

 private:
  SdlDisplay& display_;
  bool flipStatistics_;
};

// All of the above, wired together, with the main window; the video driver and the diagnostic
// switches as main read them from the environment.
class SdlPlatform {
 public:
  explicit SdlPlatform(const DisplayOptions& displayOptions = {}, const VideoDriverChoice& video = {},
                       const RunDiagnostics& diagnostics = {});
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Platform& services() { return platform_; }

  SdlClock clock;
  SdlRandom random;
  SdlDisplay display;
  SdlInput input{display};
  SdlTerminator terminator;
  Window window{input};

 private:
  Platform platform_;
};

}  // namespace platform
