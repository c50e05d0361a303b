// The damage check mode over a long run: every shown frame composed from its damage equals the same
// frame composed in full, through clicks, double clicks and the babe's kick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tool_runner.h"

namespace {

using replay_test::ReadFile;
using replay_test::RunReplay;
using replay_test::TempDir;
using replay_test::Trace;

TEST(ReplayDamageCheck, TwentyFourThousandFramesComposeAsInFull) {
  if (!replay_test::PicturesPresent()) GTEST_SKIP() << "the generated pictures are not in " KORVEL_BIN_DIR;
  TempDir dir;
  ::setenv("KORVEL_CHECK_DAMAGE", "1", 1);
  const replay_test::ToolRun run =
      RunReplay({"--frames", "24000", "--script", KORVEL_SOURCE_DIR "/tests/replay/clicks.replay", "--trace",
                 dir / "trace.csv"});
  ::unsetenv("KORVEL_CHECK_DAMAGE");
  // A differing pixel aborts the run with a line that says where.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("damage check on"), std::string::npos) << "the check did not run: " << run.err;

  // The run went through what the scene does: the kick's held poses and layer changes from the clicks.
  const Trace trace(ReadFile(dir / "trace.csv"));
  ASSERT_TRUE(trace.Valid());
  ASSERT_EQ(trace.Rows(), 24000u);
  EXPECT_NE(trace.Find("phase", "hold"), 0);
  int layerChanges = 0;
  for (std::int64_t frame = 2002; frame <= 24000; ++frame) {
    if (trace.Int(frame, "Korvel") != trace.Int(frame - 1, "Korvel")) ++layerChanges;
  }
  EXPECT_GE(layerChanges, 10);
}

}  // namespace
