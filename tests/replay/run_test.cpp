// korvel-replay run as a process: statuses and messages, repeatable output, and golden traces of the
// splash, a click, a double click, the blinking badge, a kick and the ways a run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using replay_test::PicturesPresent;
using replay_test::ReadFile;
using replay_test::RunReplay;
using replay_test::TempDir;
using replay_test::Trace;
using replay_test::WriteFile;

#define SKIP_WITHOUT_PICTURES() \
  if (!PicturesPresent()) GTEST_SKIP() << "the generated pictures are not next to korvel-replay in " KORVEL_BIN_DIR

// Runs with a script and a trace; returns the parsed trace (the run's status is checked to be 0).
Trace TracedRun(const TempDir& dir, const std::string& script, std::vector<std::string> args) {
  std::string scriptPath = dir / "script.txt", tracePath = dir / "trace.csv";
  WriteFile(scriptPath, script);
  args.insert(args.end(), {"--script", scriptPath, "--trace", tracePath});
  auto run = RunReplay(args);
  EXPECT_EQ(run.status, 0) << run.err;
  Trace trace(ReadFile(tracePath));
  EXPECT_TRUE(trace.Valid());
  return trace;
}

TEST(ReplayTool, HelpAndBadCommandLines) {
  auto help = RunReplay({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: korvel-replay"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "korvel-replay: unknown option --bogus"},
      {{"--frames"}, "korvel-replay: --frames needs a value"},
      {{"--frames", "ten"}, "korvel-replay: --frames wants"},
      {{"--shot", "3-1"}, "korvel-replay: --shot:"},
      {{"--seed", "-1"}, "korvel-replay: --seed wants"},
      {{"--script", "/nonexistent/script.txt"}, "korvel-replay: cannot read the script /nonexistent/script.txt"},
      {{"--trace", "/nonexistent/dir/trace.csv"}, "korvel-replay: cannot write the trace /nonexistent/dir/trace.csv"},
  };
  for (const auto& c : cases) {
    auto run = RunReplay(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(ReplayTool, RefusesAMalformedScriptWithItsLineBeforeRunning) {
  TempDir dir;
  std::string script = dir / "bad.txt";
  std::string trace = dir / "trace.csv";
  WriteFile(script, "# warm up\n2001 click\n\n2005 dblclick 3\n2009 frobnicate\n");
  auto run = RunReplay({"--script", script, "--trace", trace, "--frames", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("korvel-replay: script " + script + ":4: dblclick takes no argument"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(trace)) << "nothing runs, nothing is written";
}

TEST(ReplayTool, MissingPicturesEndWithTheSystemsErrorLine) {
  TempDir dir;
  auto run = RunReplay({"--assets", dir.path().string(), "--frames", "10"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("splash.bmp"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("korvel-replay: 0 frames"), std::string::npos) << run.out;
}

TEST(ReplayTool, SameArgumentsGiveIdenticalTracesAndShots) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  WriteFile(dir / "script.txt", "2050 click\n2090 dblclick\n");
  std::string outputs[2][3];
  for (int i = 0; i < 2; ++i) {
    std::string n = std::to_string(i);
    auto run = RunReplay({"--frames", "2200", "--seed", "7", "--script", dir / "script.txt", "--trace",
                          dir / ("trace" + n + ".csv"), "--shot", "100,2051-2052", "--out", dir / ("shots" + n)});
    ASSERT_EQ(run.status, 0) << run.err;
    outputs[i][0] = ReadFile(dir / ("trace" + n + ".csv"));
    outputs[i][1] = ReadFile(dir / ("shots" + n + "/frame-000100.png"));
    outputs[i][2] = ReadFile(dir / ("shots" + n + "/frame-002052.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / ("shots" + n + "/frame-002051.png")));
    EXPECT_FALSE(std::filesystem::exists(dir / ("shots" + n + "/frame-002053.png")));
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(outputs[0][k].empty()) << k;
    EXPECT_TRUE(outputs[0][k] == outputs[1][k]) << "output " << k << " differs between two runs";
  }
  // The shots are 640 x 480 PNG files (IHDR width and height, big-endian, at bytes 16 to 23).
  const std::string& png = outputs[0][1];
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
  EXPECT_NE(outputs[0][1], outputs[0][2]) << "a splash frame and a scene frame look alike";

  // Another seed changes the ball's random speeds, so the trace differs.
  auto other = RunReplay({"--frames", "2200", "--seed", "8", "--script", dir / "script.txt", "--trace",
                          dir / "other.csv"});
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(ReadFile(dir / "other.csv"), outputs[0][0]);
}

TEST(ReplayTool, TheSplashLasts2000FramesThenTheFirstSceneFrame) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  std::string tracePath = dir / "trace.csv";
  auto run = RunReplay({"--frames", "2002", "--trace", tracePath});
  ASSERT_EQ(run.status, 0) << run.err;
  // 2002 flips of 1000/60 ms each from tick 1000000: 1033366.67, read as 1033366.
  EXPECT_EQ(run.out, "korvel-replay: 2002 frames, last tick 1033366, Korvel 1\n");
  Trace trace(ReadFile(tracePath));
  ASSERT_TRUE(trace.Valid());
  ASSERT_EQ(trace.Rows(), 2002u);
  EXPECT_EQ(trace.Int(1, "tick"), 1000016);
  EXPECT_EQ(trace.Int(3, "tick"), 1000050);
  for (std::int64_t f = 1; f <= 2000; ++f) {
    ASSERT_EQ(trace.At(f, "phase"), "splash") << f;
    ASSERT_EQ(trace.Int(f, "aFrame"), f) << "the splash counts its frames in aFrame";
    ASSERT_EQ(trace.At(f, "ball_dst"), "") << f;
    ASSERT_EQ(trace.At(f, "badge_drawn"), "0") << f;
  }
  // The first scene frame, drawn before any update: the ball's frame 0 at the corner, scale 0.7.
  EXPECT_EQ(trace.At(2001, "phase"), "scene");
  EXPECT_EQ(trace.At(2001, "aFrame"), "0");
  EXPECT_EQ(trace.At(2001, "BallSize"), "0.7");
  EXPECT_EQ(trace.At(2001, "ball_dst"), "0 0 70 70");
  EXPECT_EQ(trace.At(2001, "ball_src"), "0 0 100 100");
  EXPECT_EQ(trace.At(2001, "ChangeDirection"), "1");
  EXPECT_EQ(trace.At(2001, "BallStep"), "0");
  // The first update serves that change of direction: layer 1's preset and a speed of 3 to 12.
  EXPECT_EQ(trace.At(2002, "ChangeDirection"), "0");
  EXPECT_EQ(trace.At(2002, "BallSize"), "0.75");
  EXPECT_EQ(trace.At(2002, "RightLimit"), "570");
  EXPECT_EQ(trace.At(2002, "BottomLimit"), "400");
  std::int64_t step = trace.Int(2002, "BallStep");
  EXPECT_GE(step, 3);
  EXPECT_LE(step, 12);
  EXPECT_EQ(trace.Int(2002, "VarySpeedA"), 120 - 10 * step);
}

}  // namespace
