// korvel-replay run as a process: statuses and messages, repeatable output, and golden traces of the
// splash, a click, a double click, the blinking badge, a kick and the ways a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "png_reader.h"
#include "tool_runner.h"

namespace {

using replay_test::PicturesPresent;
using replay_test::ReadFile;
using replay_test::RunReplay;
using replay_test::TempDir;
using replay_test::Trace;
using replay_test::WriteFile;

#define SKIP_WITHOUT_PICTURES()                                                                  \
  if (!PicturesPresent()) {                                                                      \
    GTEST_SKIP() << "the generated pictures are not next to korvel-replay in " KORVEL_BIN_DIR; \
  }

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

// The splash's title is drawn without Bold in the first frame and with it from the second. Its face
// ("Impact") is heavy either way, so Bold emboldens it: the frames differ in the title alone, and
// the first frame's title is the lighter.
TEST(ReplayTool, TheSplashTitleIsLighterInTheFirstFrameThanInTheSecond) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  const auto run = RunReplay({"--frames", "2", "--shot", "1,2", "--out", dir.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const platform::Image first = replay_test::ReadPng(dir.path() / "frame-000001.png");
  const platform::Image second = replay_test::ReadPng(dir.path() / "frame-000002.png");
  ASSERT_EQ(first.pixels.size(), second.pixels.size());
  ASSERT_GT(first.width, 0);
  constexpr int kTitleRows = 40;  // the title's line, at the top
  int differing = 0, differingBelow = 0;
  long long firstLit = 0, secondLit = 0;
  for (std::size_t i = 0; i < first.pixels.size(); ++i) {
    const bool inTitle = static_cast<int>(i) / first.width < kTitleRows;
    if (first.pixels[i] != second.pixels[i]) ++(inTitle ? differing : differingBelow);
    if (inTitle) {
      firstLit += first.pixels[i] != 0;
      secondLit += second.pixels[i] != 0;
    }
  }
  EXPECT_GT(differing, 0) << "Bold changed nothing in the title";
  EXPECT_EQ(differingBelow, 0);
  EXPECT_LT(firstLit, secondLit);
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

// The golden runs below use the default seed (1) and tick start (1000000). Their pinned frames and
// speeds come from this run of the system; the rest is what the demo's rules make of them. To look
// at one: korvel-replay --frames 2300 --script S --trace t.csv, then read the rows named here.

// A click after flip 2100 brings the ball from layer 1 to 0, requests a change of direction (served
// by the next update: layer 0's preset), starts the badge and, at the next babe step, the reaction.
TEST(ReplayTool, AClickBringsTheBallForwardAndBlinksTheBadge) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  Trace t = TracedRun(dir, "2100 click  # one layer forward\n", {"--frames", "2240"});
  ASSERT_EQ(t.Rows(), 2240u);
  EXPECT_EQ(t.At(2100, "Korvel"), "1");
  EXPECT_EQ(t.At(2100, "LayerBadge0"), "0");
  EXPECT_EQ(t.At(2100, "Fidget"), "1");

  EXPECT_EQ(t.At(2101, "Korvel"), "0");
  EXPECT_EQ(t.At(2101, "Fidget"), "0");
  EXPECT_EQ(t.At(2101, "ClickState0"), "1");
  EXPECT_EQ(t.At(2101, "ChangeDirection"), "0") << "served by the update before the flip";
  EXPECT_EQ(t.At(2101, "BallSize"), "0.9");
  EXPECT_EQ(t.At(2101, "RightLimit"), "545");
  EXPECT_EQ(t.At(2101, "BottomLimit"), "420");
  EXPECT_EQ(t.At(2100, "BallStep"), "6");
  EXPECT_EQ(t.At(2101, "BallStep"), "10") << "the new random speed of seed 1";
  EXPECT_EQ(t.At(2101, "VarySpeedA"), "20");
  EXPECT_EQ(t.At(2101, "ball_dst"), "447 91 537 181") << "drawn 90 pixels wide in front of all";

  // The reaction: babe frames 19 to 22, timer B 100 down to 60, busy all along; then frame 2.
  std::vector<std::string> frames;
  std::vector<std::string> speeds;
  for (std::int64_t f = 2101; f <= 2240 && t.At(f, "bFrame") != "2"; ++f) {
    if (frames.empty() || frames.back() != t.At(f, "bFrame")) {
      frames.push_back(t.At(f, "bFrame"));
      speeds.push_back(t.At(f, "VarySpeedB"));
    }
    if (t.At(f, "bFrame") == "19" || t.At(f, "bFrame") == "22") {
      EXPECT_EQ(t.At(f, "ClickState2"), "1") << f;
    }
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"6", "19", "20", "21", "22"}));
  EXPECT_EQ(speeds, (std::vector<std::string>{"50", "100", "90", "80", "70"}));
  std::int64_t reactionEnd = t.Find("bFrame", "2", 2101);
  ASSERT_GT(reactionEnd, 0);
  EXPECT_EQ(t.At(reactionEnd, "VarySpeedB"), "60");
  EXPECT_EQ(t.At(reactionEnd, "ClickState2"), "0");
  EXPECT_EQ(t.At(reactionEnd, "ClickState0"), "0");
  EXPECT_EQ(t.At(reactionEnd, "Fidget"), "1");

  // The badge counts frames: lit in 1 to 4, 9 to 12, ... 121 to 124 of its 128, then off.
  int lit = 0;
  for (std::int64_t f = 2101; f <= 2228; ++f) {
    bool light = (f - 2101) % 8 < 4;
    ASSERT_EQ(t.At(f, "badge_drawn"), light ? "1" : "0") << f;
    ASSERT_EQ(t.At(f, "LayerBadge0"), f < 2228 ? "1" : "0") << f;
    lit += light;
  }
  EXPECT_EQ(lit, 64);
  EXPECT_EQ(t.At(2104, "LayerBadge1"), "1") << "the fourth light frame switches to dark and still draws";
  EXPECT_EQ(t.At(2227, "BadgeCount1"), "15");
  EXPECT_EQ(t.Find("badge_drawn", "1", 2225), 0) << "no text after the badge's last light phase";

  // In front of her the babe runs her frames up to 10 and back to 0, then puts the ball behind her.
  std::int64_t back = t.Find("Korvel", "1", 2101);
  EXPECT_EQ(back, 2205);
  EXPECT_EQ(t.At(back, "BallSize"), "0.75");
  EXPECT_EQ(t.At(back, "RightLimit"), "570");
  EXPECT_EQ(t.At(back - 1, "bFrame"), "0");
  EXPECT_EQ(t.At(back, "BallStep"), t.At(back - 1, "BallStep")) << "no change of direction";
}

// A double click sends the ball back: its click part makes 1 into 0 and its double-click part, with
// PriorLayer 1, makes 0 into 2. Split in time, the frames between show layer 0; the second part,
// taken during the reaction the first started, restarts the badge but not the reaction.
TEST(ReplayTool, ADoubleClickSendsTheBallBack) {
  SKIP_WITHOUT_PICTURES();
  TempDir whole;
  Trace t = TracedRun(whole, "2100 dblclick\n", {"--frames", "2102"});
  EXPECT_EQ(t.At(2100, "Korvel"), "1");
  EXPECT_EQ(t.At(2101, "Korvel"), "2");
  EXPECT_EQ(t.At(2101, "BallSize"), "0.55");
  EXPECT_EQ(t.At(2101, "RightLimit"), "590");
  EXPECT_EQ(t.At(2101, "BottomLimit"), "385");
  EXPECT_EQ(t.At(2101, "badge_drawn"), "1");

  TempDir split;
  Trace s = TracedRun(split, "2100 click\n2110 dblclick-part\n", {"--frames", "2130"});
  for (std::int64_t f = 2101; f <= 2110; ++f) {
    ASSERT_EQ(s.At(f, "Korvel"), "0") << f;
    ASSERT_EQ(s.At(f, "BallSize"), "0.9") << f;
  }
  EXPECT_EQ(s.At(2109, "bFrame"), "20") << "the reaction is under way";
  EXPECT_EQ(s.At(2110, "BadgeCount1"), "1");
  EXPECT_EQ(s.At(2111, "Korvel"), "2");
  EXPECT_EQ(s.At(2111, "BallSize"), "0.55");
  EXPECT_EQ(s.At(2111, "BadgeCount0"), "1") << "the badge starts again";
  EXPECT_EQ(s.At(2111, "BadgeCount1"), "0");
  EXPECT_EQ(s.At(2111, "bFrame"), "20") << "the reaction goes on, it does not start again";
  EXPECT_EQ(s.At(2111, "Cycle"), "0");
  EXPECT_EQ(s.Find("bFrame", "19", 2110), 0);
}

// With seed 1 the ball, behind the babe, reaches her at flip 2205 and she kicks it: sixteen poses
// held for more than 10, 30 (x6), 45 (x3), 60 (x3) and 75 (x3) ms, that is 2, 3, 4, 5 and 6 frames
// each at 60 Hz, 65 frames in all; then the ball is in layer 3 and the badge shows it.
TEST(ReplayTool, TheBabeKicksTheBallIntoTheBackLayer) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  // A click and a double click during the kick are refused; they change nothing.
  Trace t = TracedRun(dir, "2220 click\n2240 dblclick\n", {"--frames", "2275"});
  EXPECT_EQ(t.Find("phase", "hold"), 2206);
  EXPECT_EQ(t.At(2205, "phase"), "scene");
  EXPECT_EQ(t.At(2205, "bFrame"), "4");
  EXPECT_EQ(t.At(2205, "aLeft"), "260");
  EXPECT_EQ(t.At(2205, "aTop"), "200");
  for (std::int64_t f = 2206; f <= 2270; ++f) {
    ASSERT_EQ(t.At(f, "phase"), "hold") << f;
    ASSERT_EQ(t.At(f, "ClickState2"), "1") << f;
    ASSERT_EQ(t.At(f, "Korvel"), "1") << f;
    ASSERT_EQ(t.At(f, "Fidget"), "1") << "the refused click left the babe tracking";
  }
  EXPECT_EQ(t.At(2271, "phase"), "scene");

  struct Pose {
    std::int64_t firstFrame;
    const char *aLeft, *aTop, *aFrame, *bFrame, *size, *speedA, *dst;
  };
  const Pose poses[] = {
      {2206, "260", "200", "0", "14", "0.75", "10", "260 200 335 275"},
      {2208, "260", "200", "1", "11", "0.75", "30", "260 200 335 275"},
      {2211, "260", "200", "2", "12", "0.75", "30", "260 200 335 275"},
      {2214, "261", "190", "4", "13", "0.72", "30", "261 190 333 262"},
      {2217, "263", "180", "5", "14", "0.68", "30", "263 180 331 248"},
      {2220, "266", "170", "6", "15", "0.65", "30", "266 170 331 235"},
      {2223, "270", "160", "7", "16", "0.61", "30", "270 160 331 221"},
      {2226, "275", "150", "8", "17", "0.58", "45", "275 150 333 208"},
      {2230, "280", "140", "9", "18", "0.55", "45", "280 140 335 195"},
      {2234, "285", "130", "0", "3", "0.52", "45", "285 130 337 182"},
      {2238, "291", "125", "1", "4", "0.49", "60", "291 125 340 174"},
      {2243, "298", "126", "2", "4", "0.46", "60", "298 126 344 172"},
      {2248, "306", "131", "3", "4", "0.43", "60", "306 131 349 174"},
      {2253, "315", "141", "4", "5", "0.4", "75", "315 141 355 181"},
      {2259, "325", "156", "5", "4", "0.37", "75", "325 156 362 193"},
      {2265, "336", "176", "6", "4", "0.35", "75", "336 176 371 211"},
  };
  for (std::size_t i = 0; i < std::size(poses); ++i) {
    const Pose& p = poses[i];
    std::int64_t end = i + 1 < std::size(poses) ? poses[i + 1].firstFrame : 2271;
    for (std::int64_t f = p.firstFrame; f < end; ++f) {
      SCOPED_TRACE("pose " + std::to_string(i + 1) + ", flip " + std::to_string(f));
      EXPECT_EQ(t.At(f, "aLeft"), p.aLeft);
      EXPECT_EQ(t.At(f, "aTop"), p.aTop);
      EXPECT_EQ(t.At(f, "aFrame"), p.aFrame);
      EXPECT_EQ(t.At(f, "bFrame"), p.bFrame);
      EXPECT_EQ(t.At(f, "BallSize"), p.size);
      EXPECT_EQ(t.At(f, "VarySpeedA"), p.speedA);
      EXPECT_EQ(t.At(f, "ball_dst"), p.dst);
    }
  }

  // After the kick: layer 3 with its preset, down and right at 2 pixels a pass, badge started.
  EXPECT_EQ(t.At(2271, "Korvel"), "3");
  EXPECT_EQ(t.At(2271, "BallSize"), "0.35");
  EXPECT_EQ(t.At(2271, "RightLimit"), "620");
  EXPECT_EQ(t.At(2271, "BottomLimit"), "365");
  EXPECT_EQ(t.At(2271, "BallStep"), "2");
  EXPECT_EQ(t.At(2271, "VarySpeedA"), "75");
  EXPECT_EQ(t.At(2271, "zUp"), "0");
  EXPECT_EQ(t.At(2271, "zLeft"), "0");
  EXPECT_EQ(t.At(2271, "SpinState0"), "0");
  EXPECT_EQ(t.At(2271, "aLeft"), "338");
  EXPECT_EQ(t.At(2271, "aTop"), "178");
  EXPECT_EQ(t.At(2271, "bFrame"), "5");
  EXPECT_EQ(t.At(2271, "aFrame"), "6");
  EXPECT_EQ(t.At(2272, "aFrame"), "7") << "the last hold left timer A fired";
  EXPECT_EQ(t.At(2271, "LayerBadge0"), "1");
  EXPECT_EQ(t.At(2271, "badge_drawn"), "1");
  EXPECT_EQ(t.At(2271, "ClickState2"), "0");
  EXPECT_EQ(t.At(2271, "ClickState0"), "0");
}

// How runs end: the space bar (only code 32), a close request, a missing picture, each with the
// program's own status and the flips made until then.
TEST(ReplayTool, RunsEndAsTheProgramDoes) {
  SKIP_WITHOUT_PICTURES();
  struct Case {
    const char* script;
    int status;
    const char* summary;
  } cases[] = {
      // A space during the splash waits for the first scene frame, which is still shown.
      {"100 key 32\n", 0, "korvel-replay: 2001 frames, last tick 1033350, Korvel 1\n"},
      // Escape and Enter do nothing; the space bar ends the run after the flip it follows.
      {"2100 key 27\n2100 key 13\n2105 key 32\n", 0, "korvel-replay: 2105 frames, last tick 1035083, Korvel 1\n"},
      // A close request ends even the splash, right after the flip it follows.
      {"50 close\n", 0, "korvel-replay: 50 frames, last tick 1000833, Korvel 1\n"},
      // A space in the middle of the kick ends it there, in a held pose.
      {"2240 key 32\n", 0, "korvel-replay: 2240 frames, last tick 1037333, Korvel 1\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "script.txt", c.script);
    auto run = RunReplay({"--script", dir / "script.txt", "--trace", dir / "trace.csv"});
    EXPECT_EQ(run.status, c.status) << c.script << run.err;
    EXPECT_EQ(run.out, c.summary) << c.script;
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
  TempDir dir;
  Trace t = TracedRun(dir, "2240 key 32\n", {});
  EXPECT_EQ(t.Rows(), 2240u);
  EXPECT_EQ(t.At(2240, "phase"), "hold");
}

TEST(ReplayTool, AMissingScenePictureEndsTheRunAfterTheSplash) {
  SKIP_WITHOUT_PICTURES();
  TempDir assets;
  for (const auto& entry : std::filesystem::directory_iterator(KORVEL_BIN_DIR)) {
    if (entry.path().extension() == ".bmp" && entry.path().filename() != "rocks.bmp") {
      std::filesystem::copy_file(entry.path(), assets.path() / entry.path().filename());
    }
  }
  auto run = RunReplay({"--assets", assets.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("rocks.bmp"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.out.find("korvel-replay: 2000 frames"), std::string::npos) << run.out;
}

// The virtual clock starts where it is told and its readings wrap modulo 2^32 like the real count.
TEST(ReplayTool, TheTickStartSetsTheClock) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  auto run = RunReplay({"--frames", "20", "--tick-start", "4294967000", "--trace", dir / "t.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "korvel-replay: 20 frames, last tick 37, Korvel 1\n");
  Trace t(ReadFile(dir / "t.csv"));
  EXPECT_EQ(t.At(1, "tick"), "4294967016");
  EXPECT_EQ(t.At(17, "tick"), "4294967283");
  EXPECT_EQ(t.At(18, "tick"), "4");
}

// A trace that cannot be stored is a failure of the run (status 3), never a silent short file:
// /dev/full takes the open but refuses every write.
TEST(ReplayTool, ATraceThatCannotBeWrittenFailsTheRun) {
  SKIP_WITHOUT_PICTURES();
  auto run = RunReplay({"--frames", "5", "--trace", "/dev/full"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("korvel-replay: cannot write the trace /dev/full: No space left on device"),
            std::string::npos)
      << run.err;
}

TEST(ReplayTool, ShotsGoToTheCurrentDirectoryOrACreatedOne) {
  SKIP_WITHOUT_PICTURES();
  TempDir dir;
  auto here = RunReplay({"--frames", "3", "--shot", "2-3"}, dir.path());
  ASSERT_EQ(here.status, 0) << here.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "frame-000002.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frame-000003.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "frame-000001.png"));

  auto nested = RunReplay({"--frames", "1", "--shot", "1", "--out", dir / "a/b"});
  ASSERT_EQ(nested.status, 0) << nested.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "a/b/frame-000001.png"));

  WriteFile(dir / "file", "x");
  auto blocked = RunReplay({"--frames", "1", "--shot", "1", "--out", dir / "file"});
  EXPECT_EQ(blocked.status, 2);
  EXPECT_NE(blocked.err.find("cannot create the picture directory"), std::string::npos) << blocked.err;
}

}  // namespace
