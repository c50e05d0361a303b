// The real program on a private X server: full screen, how each run ends, failures, and 60 Hz.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
// The splash lasts 2000 frames at 60 Hz.
constexpr auto kSplash = std::chrono::milliseconds(2000 * 1000 / 60);
// From the window being shown to the scene surely running: the splash plus loading, with room to spare.
constexpr auto kSceneRunning = kSplash + 2500ms;

const char* const kKeysThatDoNothing[] = {"Escape", "Return", "a", "z", "BackSpace", "Tab", "1"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class ExitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::string(KORVEL_BIN_DIR) + "/korvel";
    ASSERT_TRUE(fs::exists(program_)) << "the program was not built: " << program_;
    ASSERT_FALSE(scratch_.Path().empty()) << "no temporary directory";
  }

  // Starts a private X server (skipping the test plainly where Xvfb is missing) and connects to it.
  void StartX() {
    server_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
    if (!server_->Ok()) GTEST_SKIP() << "these tests need Xvfb (package xvfb): " << server_->Failure();
    x_ = std::make_unique<XClient>(server_->Name());
    ASSERT_TRUE(x_->Ok()) << "cannot connect to Xvfb on " << server_->Name();
  }

  // The program (or a copy of it) on our X server; nothing of the caller's display leaks in.
  std::unique_ptr<ChildProcess> Launch(const std::string& program, bool flipStatistics = false) {
    std::map<std::string, std::string> set{{"DISPLAY", server_->Name()}};
    if (flipStatistics) set["KORVEL_FLIP_STATS"] = "1";
    return std::make_unique<ChildProcess>(program, set,
                                          std::vector<std::string>{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                                                   "KORVEL_FLIP_STATS"},
                                          scratch_.Path());
  }

  // A copy of the program and its pictures in a directory of its own, to break one picture in.
  std::string CopyOfTheProgram() {
    const fs::path dir = fs::path(scratch_.Path()) / "copy";
    fs::create_directories(dir);
    for (const fs::directory_entry& entry : fs::directory_iterator(KORVEL_BIN_DIR)) {
      if (entry.path().extension() == ".bmp") fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    fs::copy_file(program_, dir / "korvel");
    return (dir / "korvel").string();
  }

  // The program's window as it is now (looked up afresh each time, as a user's tool would).
  unsigned long WaitForTheWindow(ChildProcess& korvel) {
    const std::optional<unsigned long> window = x_->WaitForWindow("Korvel", 15s);
    if (!window) {
      ADD_FAILURE() << "no window titled Korvel appeared; the program wrote: " << korvel.Stderr();
      return 0;
    }
    return *window;
  }

  void ExpectNoWindowLeft() {
    EXPECT_FALSE(x_->AnyWindowTitled("Korvel")) << "a window of the program outlived it";
  }

  std::string program_;
  TempDir scratch_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
};

TEST_F(ExitsTest, TheSceneCoversTheScreenRunsAtSixtyHertzAndOnlyTheSpaceBarEndsIt) {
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
  EXPECT_LT(took, 400ms) << "the space bar took " << took.count() << " ms to end the run";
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
  EXPECT_NEAR(rate, 60.0, 0.6) << lines[0];
  EXPECT_NEAR(median, 1000.0 / 60, 1000.0 / 60 * 0.01) << lines[0];
  EXPECT_GT(flips, 2000) << "the splash alone is 2000 frames";
}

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
  ASSERT_FALSE(korvel->WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(beforeTheEnd)).has_value())
      << "the space bar was handled during the splash";
  const std::optional<int> status = korvel->WaitFor(kSplash);
  ASSERT_TRUE(status.has_value()) << "the space bar given during the splash never ended the run";
  EXPECT_EQ(*status, 0);
  const auto ranFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown);
  EXPECT_GE(ranFor, kSplash * 99 / 100);
  EXPECT_LT(ranFor, kSceneRunning);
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
  for (const Case& c : {Case{"close request", 0}, Case{"SIGINT", SIGINT}, Case{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(c.what);
    auto korvel = Launch(program_);
    const unsigned long window = WaitForTheWindow(*korvel);
    ASSERT_NE(window, 0UL);
    std::this_thread::sleep_for(1s);  // well inside the splash
    ASSERT_TRUE(korvel->Running());
    if (c.signal == 0) {
      ASSERT_TRUE(x_->SendCloseRequest(WaitForTheWindow(*korvel)));
    } else {
      korvel->Signal(c.signal);
    }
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
  fs::resize_file(picture, 40);  // a header cut short
  auto korvel = Launch(copy);
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(korvel->Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel->Stderr();
  EXPECT_NE(lines[0].find("splash.bmp"), std::string::npos) << lines[0];
  ExpectNoWindowLeft();
}

TEST_F(ExitsTest, WithoutADisplayTheRunEndsWithCannotOpenDisplay) {
  ChildProcess korvel(program_, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, scratch_.Path());
  const std::optional<int> status = korvel.WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(korvel.Stderr());
  ASSERT_EQ(lines.size(), 1U) << korvel.Stderr();
  EXPECT_NE(lines[0].find("cannot open display"), std::string::npos) << lines[0];
}

}  // namespace
