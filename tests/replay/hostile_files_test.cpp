// korvel-replay given files that fight back: endless or huge scripts, FIFOs with no peer, a file
// size limit, a signal mid-run. Each ends promptly with its status and one line naming the cause,
// and leaves no partial output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using replay_test::PicturesPresent;
using replay_test::ReadFile;
using replay_test::RunTool;
using replay_test::TempDir;
using replay_test::ToolRun;
using replay_test::Trace;
using replay_test::WriteFile;

// Runs korvel-replay as a child process on inputs and limits that could hang it or cut its output
// short, then judges it by exit status, error text and the files left behind. RunShell serves the
// tests that need a time limit or a shell prelude; the SIGTERM test builds its own command because
// it needs the tool in the background. Status 2 means an input or output was refused at the start,
// 3 that writing failed during the run.
const std::string kReplay = std::string(KORVEL_BIN_DIR) + "/korvel-replay";

// The tool under a shell `prelude` (limits, signals), killed by `timeout` should it hang.
ToolRun RunShell(const std::string& prelude, std::vector<std::string> args) {
  // With sh -c, the first argument after the command becomes $0 and the rest "$@", so paths need
  // no quoting of their own. exec replaces the shell, so the status seen is that of timeout, which
  // passes on the tool's own unless the 20 seconds run out.
  std::vector<std::string> all{"-c", prelude + "; exec timeout -s KILL 20 \"$0\" \"$@\"", kReplay};
  all.insert(all.end(), args.begin(), args.end());
  return RunTool("/bin/sh", all);
}

// Counts newline characters, so a last line without one is not counted.
int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(ReplayHostileFiles, ScriptsThatAreNotSmallRegularFilesAreRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  // A plain open of a FIFO for reading blocks until a writer comes, and none does here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir / "huge";
  {
    WriteFile(huge, "");
    // The shift is done in uintmax_t because 2 << 30 is 2^31, too large for a 32-bit int.
    fs::resize_file(huge, std::uintmax_t{2} << 30);  // 2 GiB, sparse
  }
  struct Case {
    std::string path;
    const char* says;
  };
  for (const Case& c : {Case{"/dev/zero", "not a regular file"}, Case{fifo, "FIFO"}, Case{huge, "larger than"},
                        Case{dir.path().string(), "directory"}}) {
    SCOPED_TRACE(c.path);
    // ":" is the shell's no-op; the prelude must be a command, as a semicolon follows it.
    const ToolRun run = RunShell(":", {"--frames", "1", "--script", c.path});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST(ReplayHostileFiles, AMalformedFieldIsQuotedShortAndEscaped) {
  TempDir dir;
  const std::string script = dir / "script.txt";
  WriteFile(script, "5 key " + std::string(100000, '\x1b') + "\n");
  const ToolRun run = RunShell(":", {"--frames", "1", "--script", script});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(LineCount(run.err), 1);
  // Escaped in full at four characters a byte, the field would take 400000 characters, so this
  // bound proves that it is shortened.
  EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "raw control characters reach the terminal";
  EXPECT_NE(run.err.find("\\x1b"), std::string::npos) << run.err.substr(0, 400);
}

TEST(ReplayHostileFiles, ATraceFifoWithNoReaderIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "trace";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ToolRun run = RunShell(":", {"--frames", "1", "--trace", fifo});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("no process reads"), std::string::npos) << run.err;
}

// A file size limit makes writes fail (EFBIG) rather than kill the tool with SIGXFSZ.
TEST(ReplayHostileFiles, AFileSizeLimitFailsTheRunWithALineAndLeavesNoPartialOutput) {
  if (!PicturesPresent()) GTEST_SKIP() << "the generated pictures are not next to korvel-replay";
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output;
  };
  for (const Case& c : {Case{"trace", {"--frames", "3000", "--trace", dir / "trace.csv"}, dir / "trace.csv"},
                        Case{"picture", {"--frames", "1", "--shot", "1", "--out", dir.path().string()},
                             dir / "frame-000001.png"}}) {
    SCOPED_TRACE(c.what);
    // The limit is inherited through exec. POSIX counts it in 512-byte blocks, so 8 allows 4096
    // bytes per file, which both outputs must exceed for the case to work.
    const ToolRun run = RunShell("ulimit -f 8", c.args);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(c.output)) << "a partial " << c.what << " was left behind";
  }
}

TEST(ReplayHostileFiles, SigtermEndsTheRunWithALineAndEveryTraceRowWritten) {
  if (!PicturesPresent()) GTEST_SKIP() << "the generated pictures are not next to korvel-replay";
  TempDir dir;
  const std::string trace = dir / "trace.csv";
  // The frame count keeps the tool busy well past the one-second sleep. $! is the background tool,
  // and waiting for it makes its status the shell's.
  const ToolRun run = RunTool("/bin/sh", {"-c", "\"$0\" \"$@\" & sleep 1; kill -TERM $!; wait $!", kReplay,
                                          "--frames", "100000000", "--trace", trace});
  EXPECT_EQ(run.status, 128 + 15) << run.err;
  EXPECT_EQ(LineCount(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGTERM after "), std::string::npos) << run.err;
  const Trace rows(ReadFile(trace));
  ASSERT_TRUE(rows.Valid());
  // Skips the six characters of "after ", so the text starts with the frame count: "after 5120
  // ..." yields "5120", which must equal the rows in the file.
  const std::string said = run.err.substr(run.err.find("after ") + 6);
  EXPECT_EQ(std::to_string(rows.Rows()), said.substr(0, said.find(' '))) << "buffered rows were lost";
}

}  // namespace
