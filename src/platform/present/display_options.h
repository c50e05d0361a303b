// How a desktop back-end's display is shown, as the command line chose. The defaults are the
// program's behaviour when nothing is asked for.
#pragma once

#include "present/vsync_decision.h"
#include "soft/viewport.h"

namespace platform {

struct DisplayOptions {
  ScaleMode scale = ScaleMode::kSharp;  // how the virtual screen is scaled into the window
  int displayIndex = 0;                 // the monitor that full screen covers (the window system's index)
  bool displayGiven = false;            // --display was given: a monitor that does not exist is an error
  bool windowed = false;                // start as the framed, resizable window that Alt+Enter gives
  VsyncSetting vsync = VsyncSetting::kAuto;
  bool verbose = false;  // one line on standard error for each choice the display makes
};

}  // namespace platform
