// The process around the SDL back-end: what it makes safe before anything else runs, and how it ends.
#pragma once

#include "platform/services.h"
#include "sdl/sdl_display.h"

namespace platform {

// Call first thing in main, before any file, socket or window is opened. Standard input, output and
// error left closed by the parent are opened onto /dev/null, so that the X connection or a font file
// never takes their numbers and a failure line never goes into them. A standard error whose reader
// has gone must not kill the run with SIGPIPE either: the line is lost, the exit status is kept.
void PrepareProcess();

// Call once the command line is read, before the platform is made: a soft stack or open-file limit
// below what a run needs is raised where the hard limit allows; where it does not, the run ends
// with one line saying so (status 1) rather than failing somewhere inside a library. --help,
// --version and a bad argument end before it, so they answer under any limit. Threads made after
// it get a stack of their own size rather than the main thread's limit.
void EnsureResourceLimits();

// Ends the process at once: the flip statistics line where asked for (KORVEL_FLIP_STATS), the window
// hidden and the window system done with it, the standard streams flushed, then _exit(status), with
// no static destructors.
class SdlTerminator final : public ProcessTerminator {
 public:
  SdlTerminator(SdlDisplay& display, bool flipStatistics) : display_(display), flipStatistics_(flipStatistics) {}
  [[noreturn]] void Terminate(int status) override;

 private:
  SdlDisplay& display_;
  bool flipStatistics_;
};

}  // namespace platform
