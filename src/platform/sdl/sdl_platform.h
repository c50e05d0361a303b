// The SDL2 back-end: a real window, 60 Hz presentation, the keyboard and mouse, the clock, the exit.
#pragma once

#include "platform/platform.h"
#include "present/display_options.h"
#include "sdl/sdl_clock.h"
#include "sdl/sdl_display.h"
#include "sdl/sdl_input.h"
#include "sdl/sdl_process.h"
#include "sdl/video_driver.h"
#include "soft/clock_random.h"
#include "soft/run_diagnostics.h"

namespace platform {

// The SDL back-end's services wired together, with the main window; the video driver and the
// diagnostic switches as main read them from the environment.
class SdlPlatform {
 public:
  explicit SdlPlatform(const DisplayOptions& displayOptions = {}, const VideoDriverChoice& video = {},
                       const RunDiagnostics& diagnostics = {});
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Platform& services() { return platform_; }

  SdlClock clock;
  ClockRandom random;
  SdlDisplay display;
  SdlInput input{display};
  SdlTerminator terminator;
  Window window{input};

 private:
  Platform platform_;
};

}  // namespace platform
