// Wayland: the program on weston's X11 back-end inside Xvfb (a compositor with a seat), and under
// weston's headless back-end, which offers no seat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "desktop_fixture.h"
#include "exits_fixture.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class Wayland : public DesktopTest {
 protected:
  // Starts weston with `backend` on a socket of its own; waits until it accepts clients.
  void StartWeston(const std::string& backend, const std::vector<std::string>& more = {}) {
    runtime_ = (fs::path(scratch_.Path()) / "runtime").string();
    fs::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    std::map<std::string, std::string> set{{"XDG_RUNTIME_DIR", runtime_}};
    std::vector<std::string> unset{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
    if (server_) {
      set["DISPLAY"] = server_->Name();
    } else {
      unset.emplace_back("DISPLAY");
    }
    std::vector<std::string> args{"--backend=" + backend, "--socket=korvel-test", "--idle-time=0"};
    args.insert(args.end(), more.begin(), more.end());
    auto weston = std::make_unique<ChildProcess>("weston", set, unset, scratch_.Path(), args);
    if (!weston->Started()) GTEST_SKIP() << "these tests need weston (package weston)";
    const fs::path socket = fs::path(runtime_) / "korvel-test";
    const auto deadline = Clock::now() + 15s;
    while (!fs::exists(socket) && Clock::now() < deadline && weston->Running()) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(socket)) << "weston did not come up: " << weston->Stderr();
    std::this_thread::sleep_for(500ms);  // its shell and outputs
    helpers_.push_back(std::move(weston));
  }

  // The program on the compositor alone: with DISPLAY unset it cannot take X11 instead.
  std::unique_ptr<ChildProcess> LaunchOnWayland(const std::vector<std::string>& args) {
    return std::make_unique<ChildProcess>(
        program_, std::map<std::string, std::string>{{"WAYLAND_DISPLAY", "korvel-test"}, {"XDG_RUNTIME_DIR", runtime_}},
        std::vector<std::string>{"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "KORVEL_FLIP_STATS"},
        scratch_.Path(), args);
  }

  std::string runtime_;
};

TEST_F(Wayland, ACompositorWithoutASeatEndsTheRunWithStatusOneAndOneLine) {
  StartWeston("headless-backend.so");
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({});
  const std::optional<int> status = korvel->WaitFor(20s);
  ASSERT_TRUE(status.has_value()) << "the run did not end";
  EXPECT_EQ(*status, 1) << "(139 is SDL's crash in SDL_Init) " << korvel->Stderr();
  EXPECT_EQ(korvel->Stderr(), "korvel: cannot open display: the Wayland compositor offers no seat (no keyboard or pointer)\n");
}

TEST_F(Wayland, OnWestonTheSceneIsShownAClickReachesTheHotspotAndSpaceEndsTheRun) {
  // Under the sanitizers the program on weston is too slow for the click to be judged: the click
  // through the compositor is lost in every try there, while the optimised build takes it.
  if (exits::kInstrumented) GTEST_SKIP() << "the click through weston is judged on the optimised build only";
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  // weston's output is a 1280 x 960 window at the top left of the X screen.
  StartWeston("x11-backend.so", {"--width=1280", "--height=960"});
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({"--verbose"});
  const platform::ViewRect dest{0, 0, 1280, 960};
  WaitForScene(*korvel, dest);
  if (HasFatalFailure()) return;
  SaveShot("wayland-weston");
  const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click through weston did not reach the hotspot";
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
  // It ran on Wayland, and wrote nothing but its --verbose lines: no decoration plugin missing, no
  // input-method complaint.
  const std::string err = korvel->Stderr();
  EXPECT_NE(err.find("korvel: video driver wayland"), std::string::npos) << err;
  std::size_t start = 0;
  while (start < err.size()) {
    EXPECT_EQ(err.compare(start, 8, "korvel: "), 0) << "a stray line: " << err.substr(start, err.find('\n', start) - start);
    start = err.find('\n', start);
    if (start == std::string::npos) break;
    ++start;
  }
}

}  // namespace
}  // namespace desktop
