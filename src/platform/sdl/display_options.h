// How the display is shown, as the command line chose, and what it takes from the environment, as
// main read it. The defaults are the program's behaviour when nothing is asked for.
#pragma once

#include <string>

#include "present/vsync_decision.h"
#include "sdl/video_driver.h"
#include "soft/viewport.h"

namespace platform {

struct SdlDisplayOptions {
  ScaleMode scale = ScaleMode::kSharp;  // how the virtual screen is scaled into the window
  int displayIndex = 0;                 // the monitor that full screen covers (SDL's display index)
  bool displayGiven = false;            // --display was given: a monitor that does not exist is an error
  bool windowed = false;                // start as the framed, resizable window that Alt+Enter gives
  VsyncSetting vsync = VsyncSetting::kAuto;
  bool verbose = false;  // one line on standard error for each choice the display makes

  // From the environment, read once by main: the video driver to ask SDL for (nothing is opened
  // while its list is empty), DISPLAY's value for the line when SDL cannot open it, and the flip
  // log's file (KORVEL_FLIP_LOG; empty for none).
  VideoDriverChoice video;
  std::string x11Display;
  std::string flipLog;
};

}  // namespace platform
