// SIGINT and SIGTERM during a replay: noted by a handler, acted on at the next flip, so that the
// trace's buffered rows are written and the run ends with a line instead of dying mid-write.
#pragma once

namespace replay {

// Installs the handlers, and ignores SIGXFSZ so that a file size limit (ulimit -f) makes writes
// fail with EFBIG, which is reported, instead of killing the process.
void InstallInterruptHandlers();

// The signal that asked the run to stop (SIGINT or SIGTERM), or 0.
int InterruptSignal();

}  // namespace replay
