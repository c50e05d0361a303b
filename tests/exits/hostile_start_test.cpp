// The real program started as an unlucky user or an attacker would start it: standard streams closed
// or broken, small stack limits. Every such run still ends promptly, with its status and one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exits_fixture.h"

namespace exits {
namespace {

class HostileStartTest : public ExitsTest {
 protected:
  // A shell script that starts the program given as $KORVEL under `body`'s conditions.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = scratch_.Path() + "/" + name;
    std::ofstream(path) << "#!/bin/bash\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  std::unique_ptr<ChildProcess> LaunchScript(const std::string& script, const std::string& korvel,
                                             bool flipStatistics = false) {
    return Launch(script, flipStatistics, {{"KORVEL", korvel}, {"OUT", scratch_.Path()}});
  }

  // A copy of the program without its splash picture: it fails at once, with one line.
  std::string CopyWithoutTheSplash() {
    const std::string copy = CopyOfTheProgram();
    fs::remove(fs::path(copy).parent_path() / "splash.bmp");
    return copy;
  }

  std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// With a standard stream closed, the X connection would take its number, and the failure line would
// be written into the X socket; closing the display then waits for a reply that never comes.
TEST_F(HostileStartTest, ClosedStandardStreamsNeverCarryTheFailureLineIntoTheXConnection) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string copy = CopyWithoutTheSplash();
  struct Case {
    const char* redirections;
    bool flipStatisticsAndSigterm;  // else the missing splash ends the run
    int status;
  };
  for (const Case& c : {Case{"2>&-", false, 1}, Case{">&- 2>&-", false, 1}, Case{"<&- >&- 2>&-", false, 1},
                        Case{"2>&-", true, 0}}) {
    SCOPED_TRACE(std::string(c.redirections) + (c.flipStatisticsAndSigterm ? " with flip statistics, SIGTERM" : ""));
    const std::string script = Script("closed.sh", std::string("exec \"$KORVEL\" ") + c.redirections);
    auto korvel = LaunchScript(script, c.flipStatisticsAndSigterm ? program_ : copy, c.flipStatisticsAndSigterm);
    if (c.flipStatisticsAndSigterm) {
      ASSERT_NE(WaitForTheWindow(*korvel), 0UL);
      std::this_thread::sleep_for(500ms);
      korvel->Signal(SIGTERM);
    }
    const std::optional<int> status = korvel->WaitFor(10s);
    ASSERT_TRUE(status.has_value()) << "the run hung on its way out";
    EXPECT_EQ(*status, c.status);
    ExpectNoWindowLeft();
  }
}

TEST_F(HostileStartTest, AStandardErrorWithNoReaderLeavesTheExitStatusAlone) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string script =
      Script("pipe.sh", "\"$KORVEL\" 2>&1 | true; echo \"${PIPESTATUS[0]}\" > \"$OUT/status\"");
  auto korvel = LaunchScript(script, CopyWithoutTheSplash());
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ReadFile(scratch_.Path() + "/status"), "1\n") << "141 is death by SIGPIPE";
}

// Nothing large lives on the stack; a limit too small even for the libraries is said so.
TEST_F(HostileStartTest, SmallStackLimitsRunOrEndWithOneLine) {
  if (kInstrumented) GTEST_SKIP() << "the sanitizers' red zones make every frame larger";
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  for (const int kb : {256, 128, 64}) {
    SCOPED_TRACE("ulimit -s " + std::to_string(kb));
    auto korvel = LaunchScript(Script("stack.sh", "ulimit -s " + std::to_string(kb) + "; exec \"$KORVEL\""), program_);
    ASSERT_NE(WaitForTheWindow(*korvel), 0UL) << korvel->Stderr();
    std::this_thread::sleep_for(1500ms);  // the splash's text drawn, fonts loaded
    korvel->Signal(SIGTERM);
    const std::optional<int> status = korvel->WaitFor(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << korvel->Stderr();
    EXPECT_EQ(korvel->Stderr(), "");
  }
  auto korvel = LaunchScript(Script("stack.sh", "ulimit -s 32; exec \"$KORVEL\""), program_);
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(korvel->Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel->Stderr();
  EXPECT_NE(lines[0].find("stack"), std::string::npos) << lines[0];
}

// Fontconfig reads its configuration on the first text: a FIFO with no writer blocks it for ever.
TEST_F(HostileStartTest, AFontLoadThatNeverEndsStillLetsCloseRequestsAndSignalsEndTheRun) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string fifo = scratch_.Path() + "/fonts.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const int signal : {0, SIGTERM}) {
    SCOPED_TRACE(signal == 0 ? "close request" : "SIGTERM");
    auto korvel = Launch(program_, false, {{"FONTCONFIG_FILE", fifo}});
    const unsigned long window = WaitForTheWindow(*korvel);
    ASSERT_NE(window, 0UL);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(korvel->Running());
    if (signal == 0) {
      ASSERT_TRUE(x_->SendCloseRequest(window));
    } else {
      korvel->Signal(signal);
    }
    const std::optional<int> status = korvel->WaitFor(2s);
    ASSERT_TRUE(status.has_value()) << "still running after the " << (signal == 0 ? "close request" : "signal");
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(korvel->Stderr(), "");
    ExpectNoWindowLeft();
  }
}

// A flip log that is a FIFO with no reader is not waited for: the run starts, and ends as usual.
TEST_F(HostileStartTest, AFlipLogFifoWithNoReaderDoesNotHoldUpTheStart) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string fifo = scratch_.Path() + "/flips";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto korvel = Launch(program_, false, {{"KORVEL_FLIP_LOG", fifo}});
  ASSERT_NE(WaitForTheWindow(*korvel), 0UL) << "no window: the start waits for a reader of the flip log";
  std::this_thread::sleep_for(500ms);
  korvel->Signal(SIGTERM);
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(korvel->Stderr(), "");
}

// Left alone, a font load that never ends is given up after 10 s: status 1 and one line naming the
// file it waits on.
TEST_F(HostileStartTest, AFontLoadThatNeverEndsEndsTheRunAfterTenSecondsNamingTheFile) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string fifo = scratch_.Path() + "/fonts.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  auto korvel = Launch(program_, false, {{"FONTCONFIG_FILE", fifo}});
  ASSERT_NE(WaitForTheWindow(*korvel), 0UL);
  const std::optional<int> status = korvel->WaitFor(20s);
  ASSERT_TRUE(status.has_value()) << "still running 20 s after a font load that never ends";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(korvel->Stderr(), "korvel: fontconfig has not finished loading its configuration file " + fifo +
                                  " (FONTCONFIG_FILE) after 10 s\n");
  ExpectNoWindowLeft();
}

// Fontconfig does not survive a failing malloc: under an address-space limit a run either goes on
// or ends with status 1 and one line, never with a crash or fontconfig's own complaints.
TEST_F(HostileStartTest, UnderMemoryLimitsARunGoesOnOrEndsWithOneLine) {
  if (kInstrumented) GTEST_SKIP() << "the sanitizers' shadow memory needs far more address space";
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<std::pair<int, std::unique_ptr<ChildProcess>>> runs;
  for (const int kb : {50000, 60000, 70000, 80000}) {
    runs.emplace_back(kb, LaunchScript(Script("memory" + std::to_string(kb) + ".sh",
                                              "ulimit -v " + std::to_string(kb) + "; exec \"$KORVEL\""),
                                       program_));
  }
  // Past the splash, when the scene's pictures are loaded.
  std::this_thread::sleep_for(kSplash + 3s);
  for (auto& [kb, korvel] : runs) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kb));
    korvel->Signal(SIGTERM);
    const std::optional<int> status = korvel->WaitFor(5s);
    ASSERT_TRUE(status.has_value());
    const std::vector<std::string> lines = Lines(korvel->Stderr());
    if (*status == 0) {
      EXPECT_TRUE(lines.empty()) << korvel->Stderr();
    } else {
      EXPECT_EQ(*status, 1) << korvel->Stderr();
      EXPECT_EQ(lines.size(), 1U) << korvel->Stderr();
    }
  }
}

// Out of file descriptors, the line names that (whichever file the program was opening), not a
// missing face.
TEST_F(HostileStartTest, OutOfFileDescriptorsTheLineNamesTheCause) {
  if (kInstrumented) GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own";
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  for (const int fds : {6, 7, 8}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(fds));
    auto korvel =
        LaunchScript(Script("fds.sh", "ulimit -n " + std::to_string(fds) + "; exec \"$KORVEL\""), program_);
    const std::optional<int> status = korvel->WaitFor(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::vector<std::string> lines = Lines(korvel->Stderr());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Too many open files"), std::string::npos) << korvel->Stderr();
    EXPECT_EQ(korvel->Stderr().find("finds no scalable face"), std::string::npos) << korvel->Stderr();
  }
}

}  // namespace
}  // namespace exits
