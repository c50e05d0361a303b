// The SDL display: the display contract on a real window, the choice between the two presenters,
// the 60 Hz pacing, the vsync decision, the flip statistics and the flip log.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "present/flip_statistics.h"
#include "present/vsync_decision.h"
#include "present/display_options.h"
#include "sdl/event_pump.h"
#include "sdl/renderer_presenter.h"
#include "sdl/sdl_window.h"
#include "sdl/video_driver.h"
#include "sdl/window_surface_presenter.h"
#include "soft/frame_pacer.h"
#include "soft/run_diagnostics.h"
#include "soft/viewport.h"

namespace platform {

// The window, its presenter and the 60 Hz pacing. Frames are shown scaled with their aspect kept.
class SdlDisplay final : public DisplayDevice {
 public:
  // `video` is the driver to ask SDL for, as main decided it from the environment (nothing is opened
  // while its list is empty); of `diagnostics` the display keeps the flip log's file.
  explicit SdlDisplay(const DisplayOptions& options = {}, const VideoDriverChoice& video = {},
                      const RunDiagnostics& diagnostics = {});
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
  // For a process about to end: the window hidden (if it was still shown) and the window system
  // done with every request, the flip log closed. The window, its shared memory and the connection
  // are left to the process's end, where the kernel and the window system free them.
  void LeaveForExit();

  // Every presentation so far, timed when it was handed to the window system.
  const FlipStatistics& Statistics() const { return stats_; }
  // The 60 Hz schedule, with the number of ticks late frames skipped.
  const FramePacer& Pacer() const { return pacer_; }

 private:
  // The environment variables SDL and libX11 are to see, set while the process has one thread.
  void PrepareEnvironment() const;
  // The renderer where a graphics card draws, else the window surface; then the vsync decision.
  void CreatePresenter();
  // In place of a window surface that cannot be made (a 30-bit or 8-bit X screen): any renderer SDL
  // has, OpenGL on the CPU included, else its software renderer. False when there is none either.
  bool FallBackToRenderer(const std::string& reason);
  void OutputSize(int& width, int& height) const;
  void LogFlip();
  // A line of the flip log: held with the others of its batch, or written at once (with them).
  void LogLine(const char* what, bool now);
  void FlushFlipLog();
  void DecideVsync(const std::string& rendererName, bool canWait);
  void ProbeVsync(std::int64_t shown);
  void Say(const std::string& line) const;
  // Tells the scale path (--verbose) for this output size, and keeps the size as the one told.
  void SayScalePath(int outputWidth, int outputHeight, const Viewport& viewport);

  DisplayOptions options_;
  VideoDriverChoice video_;
  std::string flipLogPath_;  // KORVEL_FLIP_LOG's file, or empty
  SdlWindow window_;

  VsyncDecision vsync_;
  std::vector<std::int64_t> vsyncProbe_;  // flip intervals while the vertical blank is on probation
  std::int64_t lastShown_ = 0;
  int saidOutputWidth_ = 0;  // the output size the last --verbose scale line was for
  int saidOutputHeight_ = 0;

  EventPump* pump_ = nullptr;
  bool connected_ = false;
  std::unique_ptr<RendererPresenter> renderer_;    // SDL's OpenGL renderer, where a graphics card draws; else null
  std::optional<WindowSurfacePresenter> surface_;  // the window-surface path, where there is no renderer
  int width_ = 0;   // the virtual screen, 0 until SetMode
  int height_ = 0;
  FramePacer pacer_;
  FlipStatistics stats_;
  int flipLog_ = -1;                    // the flip log's file: one line per presentation
  std::string flipLines_;               // its lines not yet written: they go out in batches
  int flipLinesHeld_ = 0;
  bool flipLogged_ = false;             // the first line has gone out
  std::int64_t lastWakeLateness_ = -1;  // how long after its deadline the last sleep returned
  bool lossTold_ = false;               // the window's loss was taken as a close request
};

}  // namespace platform
