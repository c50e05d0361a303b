// What the user chose for the display on the command line; every default is the run without flags.
#pragma once

#include "soft/viewport.h"
#include "soft/vsync_decision.h"

namespace platform {

struct DisplayOptions {
  bool windowed = false;      // start as the framed, resizable window that Alt+Enter gives
  int display = 0;            // the monitor, numbered from 0 as the window system lists them
  bool displayGiven = false;  // --display was given: a monitor that does not exist is an error
  ScaleMode scale = ScaleMode::kSharp;
  VsyncSetting vsync = VsyncSetting::kAuto;
  bool verbose = false;  // one line on standard error for each choice the display makes
};

}  // namespace platform
