// The process around the SDL back-end: what it makes safe before anything else runs, and how it ends.
#pragma once

namespace platform {

// Call first thing in main, before any file, socket or window is opened. Standard input, output and
// error left closed by the parent are opened onto /dev/null, so that the X connection or a font file
// never takes their numbers and a failure line never goes into them. A standard error whose reader
// has gone must not kill the run with SIGPIPE either: the line is lost, the exit status is kept.
void PrepareProcess();

}  // namespace platform
