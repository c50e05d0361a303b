// The few services in which the back-ends differ; everything else is shared software code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image.h"
#include "platform/input.h"
#include "platform/presented_frame.h"
#include "platform/rect.h"

namespace platform {

class DirectDrawSurface7;
struct TextFont;

// The display: the one place that waits. Each call that can fail raises PlatformError.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // Connects to the display server; raises "cannot open display: ..." when there is none.
  virtual void Connect() = 0;
  // Exclusive (true): the borderless window covers the monitor. Normal (false): it leaves full screen.
  virtual void SetExclusive(bool exclusive) = 0;
  // Sets up the virtual screen of width x height at 32 bits; the monitor's own mode is never changed.
  virtual void SetMode(int width, int height) = 0;
  // Undoes SetMode; the desktop is exactly as before.
  virtual void RestoreMode() = 0;
  // Prepares presentation of a primary surface of the virtual screen's size.
  virtual void CreatePrimary(int width, int height) = 0;
  // Attaches the one back buffer to the primary surface.
  virtual void AttachBackBuffer() = 0;
  // Shows the frame and returns at the next 60 Hz tick of the virtual display.
  virtual void Present(const PresentedFrame& frame) = 0;
};

// Milliseconds from an arbitrary origin, reduced modulo 2^32.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual std::uint32_t GetTickCount() = 0;
};

// Uniform random numbers in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Re-seeds the generator from the clock.
  virtual void Randomize() = 0;
  // The next number, uniform in [0, 1), single precision.
  virtual float Rnd() = 0;
};

// Where pending input waits until the system processes its messages.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Takes the oldest pending event; false when none is pending.
  virtual bool PollEvent(InputEvent& event) = 0;
  // True once a close request (window manager, SIGINT, SIGTERM) has arrived, whether or not
  // messages have been processed since; it stays true.
  virtual bool CloseRequested() = 0;
};

// Ends the run with an exit status. The SDL back-end ends the process; the headless one throws
// ProcessExit, which unwinds to whoever started the run.
class ProcessTerminator {
 public:
  virtual ~ProcessTerminator() = default;
  [[noreturn]] virtual void Terminate(int status) = 0;
};

// Optional watcher of what the surfaces do: tests, the replay tool and benchmarks look through it.
// Every method has an empty default, so an observer overrides only what it needs.
class DrawObserver {
 public:
  virtual ~DrawObserver() = default;
  virtual void OnBlt(const DirectDrawSurface7& /*dst*/, const RECT& /*dstRect*/,
                     const DirectDrawSurface7& /*src*/, const RECT& /*srcRect*/,
                     std::uint32_t /*flags*/, std::int32_t /*status*/) {}
  virtual void OnColorFill(const DirectDrawSurface7& /*dst*/, const RECT& /*rect*/,
                           std::uint32_t /*colour*/, std::int32_t /*status*/) {}
  // `colour` is the system's 0x00BBGGRR fore colour.
  virtual void OnDrawText(const DirectDrawSurface7& /*dst*/, int /*x*/, int /*y*/,
                          const std::string& /*text*/, const TextFont& /*font*/,
                          std::uint32_t /*colour*/) {}
  // `shown` is the frame just presented: its Pixels() are exactly those of the flipped back buffer,
  // composed when first asked for (an observer that never asks costs no composition).
  virtual void OnFlip(const PresentedFrame& /*shown*/) {}
  // A surface's last reference was dropped; `label` is "primary", "backbuffer" or its file path.
  virtual void OnRelease(const std::string& /*label*/) {}
};

}  // namespace platform
