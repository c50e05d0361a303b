// The diagnostic switches, read from the environment.
#include "soft/run_diagnostics.h"

#include <cstdlib>
#include <cstring>

namespace platform {

// Turns environment variables into one settings struct; a switch's value is compared as exact
// text, so "false" or "00" still turns it on.
bool SwitchOn(const char* value) { return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0; }

RunDiagnostics ReadRunDiagnostics() {
  RunDiagnostics diagnostics;
  diagnostics.checkDamage = SwitchOn(std::getenv("KORVEL_CHECK_DAMAGE"));
  diagnostics.flipStatistics = SwitchOn(std::getenv("KORVEL_FLIP_STATS"));
  // getenv gives null for an unset variable, and a std::string must not be assigned null.
  if (const char* log = std::getenv("KORVEL_FLIP_LOG"); log != nullptr) diagnostics.flipLog = log;
  return diagnostics;
}

}  // namespace platform
