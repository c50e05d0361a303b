// The demo's own command line: what korvel can be asked for before it opens the display.
#pragma once

#include "cli/option_parser.h"
#include "present/display_options.h"

namespace cli {

// What the command line asked of the demo. Every default is the run without arguments.
struct KorvelOptions {
  platform::DisplayOptions display;  // --windowed, --display, --scale, --vsync, --verbose
};

// korvel's table of options, writing into `options`; `options` must outlive the program.
Program KorvelProgram(KorvelOptions& options);

}  // namespace cli
