// The running scene on a private X server: it covers the screen, runs at 60 Hz, and only the space bar ends it.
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

using SceneTest = ExitsTest;

TEST_F(SceneTest, TheSceneCoversTheScreenRunsAtSixtyHertzAndOnlyTheSpaceBarEndsIt) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch(program_, /*flipStatistics=*/true);
  ASSERT_TRUE(korvel->Started());
  const unsigned long window = WaitForTheWindow(*korvel);
  ASSERT_NE(window, 0UL);
  const auto shown = Clock::now();

  const XClient::Geometry root = x_->RootGeometry();
  const XClient::Geometry covered = x_->WindowGeometry(window);
  EXPECT_TRUE(covered.viewable);
  EXPECT_EQ(covered.x, 0);
  EXPECT_EQ(covered.y, 0);
  EXPECT_EQ(covered.width, root.width);
  EXPECT_EQ(covered.height, root.height);

  // Keys given during the splash wait until the first scene frame, and then do nothing.
  std::this_thread::sleep_for(500ms);
  for (const char* key : kKeysThatDoNothing) ASSERT_TRUE(x_->SendKey(WaitForTheWindow(*korvel), key)) << key;
  ASSERT_TRUE(x_->SendKey(WaitForTheWindow(*korvel), "q", /*shift=*/true));
  std::this_thread::sleep_until(shown + kSceneRunning);
  ASSERT_TRUE(korvel->Running()) << "a key other than the space bar ended the run: " << korvel->Stderr();

  // The same keys in the running scene do nothing either.
  for (const char* key : kKeysThatDoNothing) ASSERT_TRUE(x_->SendKey(WaitForTheWindow(*korvel), key)) << key;
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(korvel->Running()) << "a key other than the space bar ended the run: " << korvel->Stderr();
  const unsigned long sceneWindow = WaitForTheWindow(*korvel);
  EXPECT_EQ(sceneWindow, window) << "the window was replaced by another";
  const XClient::Geometry stillCovered = x_->WindowGeometry(sceneWindow);
  EXPECT_EQ(stillCovered.width, root.width);
  EXPECT_EQ(stillCovered.height, root.height);

  // The space bar ends it within about a frame (plus the teardown of the window and SDL).
  const auto pressed = Clock::now();
  ASSERT_TRUE(x_->SendKey(sceneWindow, "space"));
  const std::optional<int> status = korvel->WaitFor(3s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
  if (!kInstrumented) {
    EXPECT_LT(took, 400ms) << "the space bar took " << took.count() << " ms to end the run";
  }
  ExpectNoWindowLeft();

  // The one line the platform writes at exit when asked: the run presented its frames at 60 Hz.
  const std::vector<std::string> lines = Lines(korvel->Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel->Stderr();
  std::smatch match;
  const std::regex statistics(R"(^korvel: flips (\d+) in ([0-9.]+) s \(([0-9.]+) Hz\), interval p50 ([0-9.]+) ms)");
  ASSERT_TRUE(std::regex_search(lines[0], match, statistics)) << lines[0];
  const long flips = std::stol(match[1]);
  const double seconds = std::stod(match[2]);
  const double rate = std::stod(match[3]);
  const double median = std::stod(match[4]);
  std::cout << "measured: " << lines[0] << "; space to exit " << took.count() << " ms\n";
  EXPECT_GE(seconds, 10.0);
  EXPECT_GT(flips, 2000) << "the splash alone is 2000 frames";
  if (kInstrumented) {
    std::cout << "instrumented build: the frame rate is reported, not judged\n";
    return;
  }
  // Absolute deadlines never run ahead, whatever the load; a loaded machine can only make frames
  // late, so the mean rate is bounded tightly from above and only loosely from below. The median
  // interval is what the pacer aims at and stays put under load. The exact figure is reported above
  // and measured by scripts/measure-program.sh.
  EXPECT_LE(rate, 60.6) << lines[0];
  EXPECT_GE(rate, 50.0) << lines[0];
  EXPECT_NEAR(median, 1000.0 / 60, 1000.0 / 60 * 0.01) << lines[0];
}

}  // namespace
}  // namespace exits
