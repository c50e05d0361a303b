// How a headless run ends: an exception that unwinds to whoever started the run.
#pragma once

namespace platform {

// Thrown by the headless terminator. Deliberately not derived from PlatformError (or any standard
// exception), so that no error trap of the system can catch it.
struct ProcessExit {
  int status = 0;
};

}  // namespace platform
