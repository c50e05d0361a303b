// The real program on a private X server: how a run ends during the splash, after failures, without a display.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "exits_fixture.h"

namespace exits {
namespace {

// Runs the real program and judges each ending by three things: exit status, standard error and
// how long it took. The splash length, kSplash, is the yardstick: a key or a missing scene picture
// may end the run only after it, while a signal, a close request or a broken splash picture must
// end it much sooner. Tests that damage a picture work on a copy, so the built program stays whole
// for the others.
TEST_F(ExitsTest, ASpacePressedDuringTheSplashEndsTheRunOnlyAfterTheSplash) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch(program_);
  const unsigned long window = WaitForTheWindow(*korvel);
  ASSERT_NE(window, 0UL);
  const auto shown = Clock::now();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(x_->SendKey(WaitForTheWindow(*korvel), "space"));

  // Nothing processes messages during the splash: the run goes on until its 2000 frames are shown.
  const auto beforeTheEnd = kSplash * 99 / 100 - 1s;
  // No status means the program is still running. kSplash is 33333 ms, so 99 % of it less the
  // second already slept gives a wait of 31999 ms.
  ASSERT_FALSE(korvel->WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(beforeTheEnd)).has_value())
      << "the space bar was handled during the splash";
  const std::optional<int> status = korvel->WaitFor(kSplash + 10s);
  ASSERT_TRUE(status.has_value()) << "the space bar given during the splash never ended the run";
  EXPECT_EQ(*status, 0);
  const auto ranFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown);
  // The 1 % margin allows for the clock starting only once the window has been found, a little
  // after it was shown.
  EXPECT_GE(ranFor, kSplash * 99 / 100);
  if (!kInstrumented) {
    EXPECT_LT(ranFor, kSceneRunning);
  }
  EXPECT_EQ(korvel->Stderr(), "");
  ExpectNoWindowLeft();
}

TEST_F(ExitsTest, CloseRequestsAndSignalsDuringTheSplashEndTheRunPromptly) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* what;
    int signal;  // 0: the window manager's close request instead
  };
  // The three runs share one X server, so each must leave no window behind, or the next would find
  // the old one.
  for (const Case& c : {Case{"close request", 0}, Case{"SIGINT", SIGINT}, Case{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(c.what);
    auto korvel = Launch(program_);
    const unsigned long window = WaitForTheWindow(*korvel);
    ASSERT_NE(window, 0UL);
    std::this_thread::sleep_for(1s);  // well inside the splash
    // Shows that the run had not ended by itself before the request.
    ASSERT_TRUE(korvel->Running());
    if (c.signal == 0) {
      ASSERT_TRUE(x_->SendCloseRequest(WaitForTheWindow(*korvel)));
    } else {
      korvel->Signal(c.signal);
    }
    // Over 30 s of splash remain at this point, so an exit within a second cannot be the splash
    // running out.
    const std::optional<int> status = korvel->WaitFor(1s);
    ASSERT_TRUE(status.has_value()) << "still running a second after the " << c.what;
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(korvel->Stderr(), "");
    ExpectNoWindowLeft();
  }
}

TEST_F(ExitsTest, AMissingSceneBitmapEndsTheRunAfterTheSplashWithOneLineNamingIt) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string copy = CopyOfTheProgram();
  const fs::path picture = fs::path(copy).parent_path() / "ball7.bmp";
  // fs::remove returns false when there was no such file, so this also proves that the picture had
  // been there.
  ASSERT_TRUE(fs::remove(picture)) << "the pictures were not generated next to the program";
  auto korvel = Launch(copy);
  ASSERT_NE(WaitForTheWindow(*korvel), 0UL);
  const auto shown = Clock::now();
  const std::optional<int> status = korvel->WaitFor(kSceneRunning + 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_GE(Clock::now() - shown, kSplash * 99 / 100) << "the scene's pictures load after the splash";
  const std::vector<std::string> lines = Lines(korvel->Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel->Stderr();
  EXPECT_NE(lines[0].find("ball7.bmp"), std::string::npos) << lines[0];
  ExpectNoWindowLeft();
}

TEST_F(ExitsTest, ARefusedSplashBitmapEndsTheRunAtOnceWithOneLineNamingIt) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string copy = CopyOfTheProgram();
  const fs::path picture = fs::path(copy).parent_path() / "splash.bmp";
  ASSERT_TRUE(fs::exists(picture)) << "the pictures were not generated next to the program";
  // The file stays in place, so the program meets a bitmap it has to refuse, not a missing one.
  fs::resize_file(picture, 40);  // a header cut short
  auto korvel = Launch(copy);
  // No wait for the window here, as the run may end before one is seen. Ten seconds is far less
  // than the splash, so an exit after it would fail.
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(korvel->Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel->Stderr();
  EXPECT_NE(lines[0].find("splash.bmp"), std::string::npos) << lines[0];
  ExpectNoWindowLeft();
}

TEST_F(ExitsTest, WithoutADisplayTheRunEndsWithCannotOpenDisplay) {
  // Built directly because Launch reads the name of server_, which is null without StartX.
  ChildProcess korvel(program_, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, scratch_.Path());
  const std::optional<int> status = korvel.WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(korvel.Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel.Stderr();
  EXPECT_NE(lines[0].find("cannot open display"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace exits
