// The diagnostic switches: on when set to anything but "" or "0", and read from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "soft/run_diagnostics.h"

namespace platform {
namespace {

// Checks which switch texts count as on, then changes the process environment and reads it back
// through ReadRunDiagnostics.
TEST(RunDiagnostics, ASwitchIsOnWhenSetToAnythingButEmptyOrZero) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}, {" 0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EXPECT_EQ(SwitchOn(c.value), c.on);
  }
}

TEST(RunDiagnostics, EachSwitchComesFromItsOwnVariable) {
  setenv("KORVEL_CHECK_DAMAGE", "1", 1);
  setenv("KORVEL_FLIP_STATS", "0", 1);
  setenv("KORVEL_FLIP_LOG", "/tmp/flips.log", 1);
  RunDiagnostics read = ReadRunDiagnostics();
  EXPECT_TRUE(read.checkDamage);
  EXPECT_FALSE(read.flipStatistics);
  EXPECT_EQ(read.flipLog, "/tmp/flips.log");

  // The two switches trade states for the second read, so a field fed by the other's variable
  // would fail. The environment must also be read afresh on each call.
  unsetenv("KORVEL_CHECK_DAMAGE");
  setenv("KORVEL_FLIP_STATS", "1", 1);
  unsetenv("KORVEL_FLIP_LOG");
  read = ReadRunDiagnostics();
  EXPECT_FALSE(read.checkDamage);
  EXPECT_TRUE(read.flipStatistics);
  EXPECT_EQ(read.flipLog, "");
  // Leaves all three variables unset for later tests in this process.
  unsetenv("KORVEL_FLIP_STATS");
}

}  // namespace
}  // namespace platform
