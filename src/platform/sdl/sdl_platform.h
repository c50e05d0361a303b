// The SDL2 back-end: a real window, 60 Hz presentation, the keyboard and mouse, the clock, the exit.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "present/flip_statistics.h"
#include "sdl/display_options.h"
#include "soft/frame_pacer.h"
#include "soft/viewport.h"
#include "present/vsync_decision.h"
#include "sdl/window_surface_presenter.h"

// SDL's own types, opaque here so that users of this header need no SDL include path.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

namespace platform {

// Takes the SDL events that have arrived; the display calls it at every presentation.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void Pump() = 0;
};

// The window, the renderer and the 60 Hz pacing. Frames are shown scaled with their aspect kept.
class SdlDisplay final : public DisplayDevice {
 public:
  explicit SdlDisplay(const SdlDisplayOptions& options = {});
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  void Connect() override;
  void SetExclusive(bool exclusive) override;
  void SetMode(int width, int height) override;
  void RestoreMode() override;
  void CreatePrimary(int width, int height) override;
  void AttachBackBuffer() override;
  void Present(const PresentedFrame& frame) override;

  // Once connected: the line refusing a --display that names no monitor, or nothing.
  std::optional<std::string> MonitorProblem() const;

  // Events are pumped through `pump` at every presentation (may be null).
  void SetEventPump(EventPump* pump) { pump_ = pump; }
  // True once Connect has succeeded and until Close.
  bool Connected() const { return connected_; }
  // Switches between the full-screen window and a resizable framed one.
  void ToggleFullScreen();
  // The virtual pixel under a window point, or nothing in the bars, outside, or with no virtual screen.
  std::optional<VirtualPoint> MapWindowPoint(int windowX, int windowY) const;
  // Destroys the renderer and the window and shuts SDL down; safe to call at any time, and again.
  void Close();

  // Every presentation so far, timed when it was handed to the window system.
  const FlipStatistics& Statistics() const { return stats_; }
  // The 60 Hz schedule, with the number of ticks late frames skipped.
  const FramePacer& Pacer() const { return pacer_; }

 private:
  // The environment variables SDL and libX11 are to see, set while the process has one thread.
  static void PrepareEnvironment();
  void CreateWindow();
  void EnterFullScreen();
  void CoverMonitorOverAnyFrame();
  void CreateRenderer();
  void ApplyWindowedSize();
  void DrawWithRenderer(const Image& frame);
  bool EnsureUpscaleTarget(int upscale);
  // The size of the framed window; `unlikeTheMonitor` keeps it from being the monitor's own size.
  SDL_Rect WindowedSize(int monitor, bool unlikeTheMonitor) const;
  bool WithinSizeCap();
  void OutputSize(int& width, int& height) const;
  void LogFlip();
  void LogLine(const char* what);
  static int WatchWindowEvents(void* display, SDL_Event* event);
  void DecideVsync(const std::string& rendererName, bool canWait);
  void ProbeVsync(std::int64_t shown);
  void Say(const std::string& line) const;
  void SayScalePath(int outputWidth, int outputHeight, const Viewport& viewport);
  int MonitorIndex() const;

  VsyncDecision vsync_;
  std::vector<std::int64_t> vsyncProbe_;  // flip intervals while the vertical blank is on probation
  std::int64_t lastShown_ = 0;
  int saidOutputWidth_ = 0;  // the output size the last --verbose scale line was for
  int saidOutputHeight_ = 0;

  SdlDisplayOptions options_;
  EventPump* pump_ = nullptr;
  bool connected_ = false;
  bool fullScreen_ = true;
  bool tryOpenGl_ = true;  // the window was made for OpenGL: a graphics card may draw it
  bool managed_ = true;    // a window manager grants full screen; without one the window's own geometry covers the monitor
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // SDL's OpenGL renderer, where a graphics card draws; else null
  SDL_Texture* screen_ = nullptr;     // the renderer's virtual screen, streaming, XRGB8888
  SDL_Texture* upscaled_ = nullptr;   // a render target of upscale_ times the virtual size
  int upscale_ = 0;
  std::optional<WindowSurfacePresenter> surface_;  // the window-surface path, where there is no renderer
  int width_ = 0;   // the virtual screen, 0 until SetMode
  int height_ = 0;
  FramePacer pacer_;
  FlipStatistics stats_;
  int flipLog_ = -1;                 // KORVEL_FLIP_LOG's file: one line per presentation
  std::int64_t lastWakeLateness_ = -1;  // how long after its deadline the last sleep returned
};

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

// Ends the process at once: the flip statistics line if KORVEL_FLIP_STATS is set, the window closed,
// the standard streams flushed, then _exit(status), with no static destructors.
class SdlTerminator final : public ProcessTerminator {
 public:
  explicit SdlTerminator(SdlDisplay& display) : display_(display) {}
  [[noreturn]] void Terminate(int status) override;

 private:
  SdlDisplay& display_;
};

// All of the above, wired together, with the main window.
class SdlPlatform {
 public:
  explicit SdlPlatform(const SdlDisplayOptions& displayOptions = {});
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Platform& services() { return platform_; }

  SdlClock clock;
  SdlRandom random;
  SdlDisplay display;
  SdlInput input{display};
  SdlTerminator terminator{display};
  Window window{input};

 private:
  Platform platform_;
};

}  // namespace platform
