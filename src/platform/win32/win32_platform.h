// The Win32 back-end: a window of Windows' own, GDI presentation of frames scaled by our scaler,
// pacing on a high-resolution waitable timer, the window's messages as input, the clock, the exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "present/display_options.h"
#include "present/flip_statistics.h"
#include "soft/clock_random.h"
#include "soft/frame_pacer.h"
#include "soft/input_queue.h"
#include "soft/run_diagnostics.h"
#include "present/frame_scaler.h"
#include "soft/viewport.h"
#include "present/vsync_decision.h"

// Windows' handle types, opaque here so that users of this header need not include windows.h.
struct HWND__;
struct HDC__;
struct HBITMAP__;
struct HMONITOR__;

namespace platform {

// The command line's display choices are the same on every desktop.
using Win32DisplayOptions = DisplayOptions;

// One monitor as EnumDisplayMonitors lists it.
struct Win32Monitor {
  HMONITOR__* handle = nullptr;
  std::string name;                 // the device name, "\\.\DISPLAY1"
  int x = 0, y = 0, width = 0, height = 0;              // the whole monitor
  int workX = 0, workY = 0, workWidth = 0, workHeight = 0;  // without the task bar
  double refreshHz = 0.0;           // the current mode's, 0 when Windows does not say
};

// The monitors in EnumDisplayMonitors' order.
std::vector<Win32Monitor> ListMonitors();

// The line refusing --display=`asked` when it names none of `monitors`, listing those there are.
std::string MonitorRefusal(int asked, const std::vector<Win32Monitor>& monitors);

class DirectDrawMirror;

// Receives the window's messages before the window's own handling; the input source.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // True when the message was taken (the window does nothing more with it).
  virtual bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
  // Takes the messages that have arrived; the display calls it at every presentation.
  virtual void Pump() = 0;
};

// The window and the presentation: a borderless window over the chosen monitor at its own mode
// (never a mode change) or a framed, resizable one; frames scaled by FrameScaler into a DIB section
// and shown through GDI, damage only; 60 Hz on our own absolute deadlines, or on DwmFlush where the
// desktop compositor times the frames at 60 Hz.
class Win32Display final : public DisplayDevice {
 public:
  explicit Win32Display(const Win32DisplayOptions& options = {});
  ~Win32Display() override;
  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  void Connect() override;
  void SetExclusive(bool exclusive) override;
  void SetMode(int width, int height) override;
  void RestoreMode() override;
  void CreatePrimary(int width, int height) override;
  void AttachBackBuffer() override;
  void Present(const PresentedFrame& frame) override;

  // Once connected: the line refusing a --display that names no monitor, or nothing.
  std::optional<std::string> MonitorProblem() const;
  void SetMessageSink(MessageSink* sink) { sink_ = sink; }
  // Shows the frames DirectDraw composes (--renderer=ddraw) instead of our compositor's.
  void ShowFramesOf(DirectDrawMirror* mirror) { mirror_ = mirror; }
  bool Connected() const { return connected_; }
  HWND__* Handle() const { return window_; }
  // Switches between the full-screen window and the framed one.
  void ToggleFullScreen();
  bool FullScreen() const { return fullScreen_; }
  // The virtual pixel under a point of the window's client area, or nothing in the bars or outside.
  std::optional<VirtualPoint> MapClientPoint(int x, int y) const;
  // Destroys the window; safe at any time, and again.
  void Close();

  const FlipStatistics& Statistics() const { return stats_; }
  const FramePacer& Pacer() const { return pacer_; }

  // The window procedure's work for this display.
  std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void CreateTheWindow();
  void CoverMonitor(bool again = false);
  void KeepCovering();
  void ShowFramed();
  // Brings the output buffer and viewport up to the client area's size; true when they changed.
  bool FitClientArea();
  void Blit(HDC__* dc, const ViewRect& area);
  void WaitUntil(std::int64_t deadline);
  void DecideVsync();
  void ProbeVsync(std::int64_t shown);
  void Say(const std::string& line) const;
  const Win32Monitor& Monitor() const;

  Win32DisplayOptions options_;
  MessageSink* sink_ = nullptr;
  DirectDrawMirror* mirror_ = nullptr;
  bool connected_ = false;
  bool fullScreen_ = true;
  std::int64_t coveredAt_ = 0;    // when the window was last given the monitor's rectangle
  std::vector<Win32Monitor> monitors_;
  HWND__* window_ = nullptr;
  HDC__* bufferDc_ = nullptr;
  HBITMAP__* buffer_ = nullptr;   // the output: a top-down 32-bit DIB section of the client size
  std::uint32_t* bufferBits_ = nullptr;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  Viewport viewport_;
  FrameScaler scaler_;
  bool repaintAll_ = true;        // the next frame is scaled and shown whole, bars included
  bool hasFrame_ = false;         // the buffer holds a frame (what WM_PAINT shows again)
  int width_ = 0;                 // the virtual screen, 0 until SetMode
  int height_ = 0;
  void* timer_ = nullptr;         // the waitable timer the pacing waits on
  bool highResolutionTimer_ = false;
  VsyncDecision vsync_;
  std::vector<std::int64_t> vsyncProbe_;
  std::int64_t lastShown_ = 0;
  FramePacer pacer_;
  FlipStatistics stats_;
  std::string saidScale_;         // the last --verbose scaling line, said again only when it changes
};

// The window's messages become neutral input events here, in arrival order, and wait until polled.
// Ctrl+C and Ctrl+Break in a console, and the console's closing, are close requests.
class Win32Input final : public InputSource, public MessageSink {
 public:
  explicit Win32Input(Win32Display& display);
  ~Win32Input() override;

  bool PollEvent(InputEvent& event) override;
  bool CloseRequested() override;
  bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void Pump() override;

  // Set from the console's control handler, on a thread of its own.
  static std::atomic<bool> consoleClose;

 private:
  void TakeConsoleClose();

  Win32Display& display_;
  InputQueue queue_;
  bool closeRequested_ = false;
  bool togglePending_ = false;
  int lastClicks_ = 1;
};

// Milliseconds since Windows started (GetTickCount), reduced modulo 2^32.
class Win32Clock final : public TickClock {
 public:
  std::uint32_t GetTickCount() override;
};

// A Mersenne Twister, re-seeded from the performance counter by Randomize.
// Ends the process at once: the flip statistics line where asked for (KORVEL_FLIP_STATS), the window
// closed, what went to standard error shown in a message box where there is no console to read it,
// the streams flushed, then the exit with `status`, with no static destructors.
class Win32Terminator final : public ProcessTerminator {
 public:
  Win32Terminator(Win32Display& display, bool flipStatistics) : display_(display), flipStatistics_(flipStatistics) {}
  [[noreturn]] void Terminate(int status) override;

  // Run first thing at the end (a report on standard error); may be empty.
  std::function<void()> atEnd;

 private:
  Win32Display& display_;
  bool flipStatistics_;
};

// All of the above, wired together, with the main window; `diagnostics` as main read them.
class Win32Platform {
 public:
  explicit Win32Platform(const Win32DisplayOptions& displayOptions = {}, const RunDiagnostics& diagnostics = {});
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& services() { return platform_; }
  void SetObserver(DrawObserver* observer) { platform_.observer = observer; }

  Win32Clock clock;
  ClockRandom random;
  Win32Display display;
  Win32Input input{display};
  Win32Terminator terminator;
  Window window{input};

 private:
  Platform platform_;
};

// The process around the back-end. Call first in main: makes the process aware of each monitor's
// DPI, finds where standard output and error go (the console korvel was started from, a file or
// pipe, or nowhere: then an error is shown in a message box at the exit), and turns the console's
// Ctrl+C into a close request.
void PrepareWin32Process();

// Where standard error goes nowhere, shows what was written there in a message box when `status`
// is not 0; does nothing otherwise.
void ShowKeptErrors(int status);

// The command line as UTF-8 arguments, from Windows' UTF-16 one.
std::vector<std::string> Utf8Arguments();

}  // namespace platform
