// The run's diagnostic switches. The program's main reads them from the environment once and hands
// them to the parts that act on them; nothing else reads them.
#pragma once

#include <string>

namespace platform {

struct RunDiagnostics {
  bool checkDamage = false;     // KORVEL_CHECK_DAMAGE: every shown frame composed in full as well and compared
  bool flipStatistics = false;  // KORVEL_FLIP_STATS: one line of flip statistics on standard error at exit
  std::string flipLog;          // KORVEL_FLIP_LOG: the file that gets one line per presentation; empty for none
};

// A switch is on when its variable is set to anything but "" or "0".
bool SwitchOn(const char* value);

// The switches as this process's environment sets them.
RunDiagnostics ReadRunDiagnostics();

}  // namespace platform
