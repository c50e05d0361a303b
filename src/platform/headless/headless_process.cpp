// The headless termination: unwinds to whoever started the run, carrying the exit status.
#include "headless/headless_platform.h"

namespace platform {

void HeadlessTerminator::Terminate(int status) { throw ProcessExit{status}; }

}  // namespace platform
